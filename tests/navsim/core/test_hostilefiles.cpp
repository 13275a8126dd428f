// navsim against files that are not what it expects: a folder, a pipe or a
// full disk in place of a file never ends a click (file errors are passed
// over), a file that cannot be written is said once, the trajectory log
// always ends with a whole record, and the engine files are always whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "fakehost.h"
#include "navsim/core/form.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;
namespace fs = std::filesystem;

// The warnings said by a form, as its listener got them and as they went to
// its error stream.
struct Warnings {
  explicit Warnings(TForm1& f) {
    stream = ::open_memstream(&buf, &len);
    f.writeWarnings.stream = stream;
    f.writeWarnings.listener = [this](const std::string& m) { heard.push_back(m); };
  }
  ~Warnings() {
    std::fclose(stream);
    std::free(buf);
  }
  std::string written() {
    std::fflush(stream);
    return std::string(buf, len);
  }
  // How many times a message named this file.
  int about(const std::string& file) const {
    int n = 0;
    for (const std::string& m : heard) n += m.find("fichier " + file + " :") != std::string::npos;
    return n;
  }

  std::FILE* stream = nullptr;
  char* buf = nullptr;
  size_t len = 0;
  std::vector<std::string> heard;
};

struct HostileFiles : ::testing::Test {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  Warnings warnings{f};
  HostileFiles() {
    f.host = &host;
    f.decimalSeparator = '.';
    f.edit = {"0", "0", "0", "-0.1", "0", "0", "20000", "2000"};  // at rest, never moves
    host.keepConsole = false;
  }
  void run(long cycles) {
    host.cycles = 0;
    host.closeAfter = cycles;
    f.Button1Click();
    EXPECT_EQ(host.cycles, cycles);
  }
};

// Something that is not a plain file, in place of one.
enum class Thing { Folder, Pipe };

void put(Thing thing, const char* name) {
  if (thing == Thing::Folder)
    fs::create_directory(name);
  else
    ASSERT_EQ(::mkfifo(name, 0644), 0);
}

// The whole line of an engine's command.
bool wholeEngineLine(const std::string& s) {
  static const std::regex line(R"( *-?[0-9]+\.[0-9]{3}\r\n)");
  return s.size() == 12 && std::regex_match(s, line);
}

const char* nameOf(Thing t) { return t == Thing::Folder ? "folder" : "pipe"; }

TEST_F(HostileFiles, ConversionAndLoadPassOverWhatCannotBeRead) {
  for (Thing thing : {Thing::Folder, Thing::Pipe}) {
    SCOPED_TRACE(nameOf(thing));
    fs::remove_all("Table1.txt");
    fs::remove_all("cheminspatial.txt");
    writeFile("cheminspatial.txt", "1 2 3 4 5 6 7 8\n");
    put(thing, "Table1.txt");
    f.Button5Click();  // no exception, no wait: the old plan stays
    EXPECT_EQ(readFile("cheminspatial.txt"), "1 2 3 4 5 6 7 8\n");

    f.voyage[1][1] = 99;
    fs::remove("cheminspatial.txt");
    put(thing, "cheminspatial.txt");
    f.Button4Click();  // reads as a missing file: zeros
    EXPECT_EQ(f.voyage[1][1], 0);
  }
  EXPECT_TRUE(warnings.heard.empty());  // reading problems are not said
}

TEST_F(HostileFiles, APlanThatCannotBeWrittenIsSaidAndTheOldOneStays) {
  writeFile("Table1.txt", "1,5 2\n");
  fs::create_directory("cheminspatial.txt");
  f.Button5Click();
  EXPECT_TRUE(fs::is_directory("cheminspatial.txt"));
  ASSERT_EQ(warnings.heard.size(), 1u);
  EXPECT_EQ(warnings.heard[0], WriteWarnings::message("cheminspatial.txt", EISDIR));
  EXPECT_EQ(warnings.written(), warnings.heard[0] + "\n");
  EXPECT_EQ(f.writeWarnings.last, warnings.heard[0]);
}

TEST_F(HostileFiles, ARunGoesOnPastFilesItCannotWriteAndSaysEachOnce) {
  for (const char* name : {"mot3.txt", "trajectoire.txt", "carte.txt"}) fs::create_directory(name);
  ASSERT_EQ(::mkfifo("mot7.txt", 0644), 0);
  run(900);  // three position records
  EXPECT_EQ(warnings.about("mot3.txt"), 1);
  EXPECT_EQ(warnings.about("mot7.txt"), 1);  // a pipe without a reader is never replaced
  EXPECT_EQ(warnings.about("trajectoire.txt"), 1);
  EXPECT_EQ(warnings.about("carte.txt"), 1);
  EXPECT_EQ(warnings.heard.size(), 4u);
  EXPECT_TRUE(fs::is_fifo("mot7.txt"));
  for (int i : {1, 2, 4, 5, 6, 8}) EXPECT_EQ(readFile("mot" + std::to_string(i) + ".txt").size(), 12u) << i;
  EXPECT_TRUE(fs::is_directory("mot3.txt"));

  // Once the way is clear the files are written again, and a new failure is
  // said again.
  fs::remove("mot3.txt");
  run(10);
  EXPECT_TRUE(wholeEngineLine(readFile("mot3.txt")));
  EXPECT_EQ(warnings.about("mot3.txt"), 1);
  fs::remove("mot3.txt");
  fs::create_directory("mot3.txt");
  run(10);
  EXPECT_EQ(warnings.about("mot3.txt"), 2);
}

TEST_F(HostileFiles, TemporaryFilesOfAKilledConversionAreRemoved) {
  writeFile("Table1.txt", "1,5\n");
  writeFile(".cheminspatial.txt.AbC123", "1.5\n1.5\n1.");  // left by a kill
  writeFile(".cheminspatial.txt.keep", "not ours");           // not of our form
  writeFile(".Table1.txt.XyZ789", "not ours either");
  // One that another conversion is writing right now: locked, left alone.
  writeFile(".cheminspatial.txt.Busy00", "");
  const int busy = ::open(".cheminspatial.txt.Busy00", O_RDONLY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  f.Button5Click();
  ::close(busy);
  EXPECT_EQ(readFile("cheminspatial.txt"), "1.5\n");
  EXPECT_FALSE(fs::exists(".cheminspatial.txt.AbC123"));
  EXPECT_TRUE(fs::exists(".cheminspatial.txt.Busy00"));
  EXPECT_TRUE(fs::exists(".cheminspatial.txt.keep"));
  EXPECT_TRUE(fs::exists(".Table1.txt.XyZ789"));
  int left = 0;
  for (const auto& e : fs::directory_iterator(".")) left += e.path().filename().string().rfind(".cheminspatial.txt.", 0) == 0;
  EXPECT_EQ(left, 2);  // Busy00 and keep: the conversion left none of its own
}

// ---- The engine files seen by a reader while runs write them ----

TEST_F(HostileFiles, AReaderFindsNoFileTheOldContentOrTheNewLineNeverAnythingElse) {
  const std::string oldLong = "an old engine file, longer than a line\r\n";
  const std::string oldShort = "1\n";
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0}, missing{0}, bad{0};
  std::string sample;
  std::thread reader([&] {
    char buf[128];
    while (!stop) {
      for (int i = 1; i <= 8; ++i) {
        const std::string name = "mot" + std::to_string(i) + ".txt";
        const int fd = ::open(name.c_str(), O_RDONLY);
        if (fd < 0) {
          ++missing;
          continue;
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        const std::string s(buf, n > 0 ? static_cast<size_t>(n) : 0);
        ++reads;
        if (!(wholeEngineLine(s) || s == oldLong || s == oldShort)) {
          if (bad++ == 0) sample = name + ": \"" + s + "\"";
        }
      }
    }
  });
  // Each run starts from another folder: no engine files, files of other
  // lengths, or the files the last run left.
  for (int k = 0; k < 60; ++k) {
    for (int i = 1; i <= 8; ++i) {
      const std::string name = "mot" + std::to_string(i) + ".txt";
      if (k % 3 == 0) fs::remove(name);
      if (k % 3 == 1) {  // put in place whole, so the reader never sees it being written
        writeFile("seed", i % 2 ? oldLong : oldShort);
        fs::rename("seed", name);
      }
    }
    run(20);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0) << sample;
  EXPECT_GT(reads, 100);
  EXPECT_TRUE(warnings.heard.empty());
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().filename().string()[0], '.');
}

// ---- A full disk ----

// A small file system of its own, mounted over the test's folder where the
// test may mount one (root in a container that allows it).
class FullDisk : public HostileFiles {
 protected:
  void SetUp() override {
    fs::create_directory("small");
    if (::mount("tmpfs", "small", "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno) << "): full-disk cases skipped";
    mounted = true;
    fs::current_path("small");
  }
  void TearDown() override {
    if (!mounted) return;
    fs::current_path("..");
    ::umount2("small", MNT_DETACH);
  }
  // Fills the file system, then frees `pages` pages of it.
  void fillLeaving(int pages) {
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'x');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, size > pages * 4096 ? size - pages * 4096 : 0), 0);
    ::close(fd);
  }
  bool mounted = false;
};

// The log as whole records: every record two lines, a position line then a
// speed line; the number of records, or -1 when it is not that.
int wholeRecords(const std::string& log) {
  static const std::regex record(R"(lat\(deg,min,sec\) : [^\r\n]*\r\nv tot\(km/h\) = [^\r\n]*\r\n)");
  int n = 0;
  std::string rebuilt;
  for (std::sregex_iterator it(log.begin(), log.end(), record), end; it != end; ++it, ++n) rebuilt += it->str();
  return rebuilt == log ? n : -1;
}

TEST_F(FullDisk, TheLogKeepsWholeRecordsAndEachFileIsSaidOnce) {
  run(1);  // the engine files exist before the disk fills
  fillLeaving(3);  // room for the position file, its replacement and one page of log
  run(54000);
  const std::string log = readFile("trajectoire.txt");
  const int records = wholeRecords(log);
  EXPECT_GT(records, 0);
  EXPECT_LT(records, 180);  // the disk did fill
  EXPECT_EQ(warnings.about("trajectoire.txt"), 1);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_TRUE(wholeEngineLine(readFile("mot" + std::to_string(i) + ".txt"))) << i;
    EXPECT_EQ(warnings.about("mot" + std::to_string(i) + ".txt"), 0) << i;
  }
  const std::string written = warnings.written();
  EXPECT_NE(written.find(WriteWarnings::message("trajectoire.txt", ENOSPC) + "\n"), std::string::npos) << written;
}

TEST_F(FullDisk, OnAFullDiskNothingIsWrittenHalfAndTheRunGoesOn) {
  fillLeaving(0);
  run(600);
  EXPECT_EQ(readFile("trajectoire.txt"), "");
  for (int i = 1; i <= 8; ++i) {
    EXPECT_FALSE(fs::exists("mot" + std::to_string(i) + ".txt")) << i;
    EXPECT_EQ(warnings.about("mot" + std::to_string(i) + ".txt"), 1) << i;
  }
  EXPECT_FALSE(fs::exists("carte.txt"));
  EXPECT_EQ(warnings.about("carte.txt"), 1);
  EXPECT_EQ(warnings.about("trajectoire.txt"), 1);

  // The conversion on a full disk keeps the old plan.
  fs::remove("filler");
  writeFile("cheminspatial.txt", "old plan\n");
  writeFile("Table1.txt", std::string(8192, ','));
  fillLeaving(0);
  f.Button5Click();
  EXPECT_EQ(readFile("cheminspatial.txt"), "old plan\n");
  EXPECT_EQ(warnings.about("cheminspatial.txt"), 1);
  int temporaries = 0;
  for (const auto& e : fs::directory_iterator(".")) temporaries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(temporaries, 0);
}

}  // namespace
}  // namespace navsim
