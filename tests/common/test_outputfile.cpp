// Writing an output the user named: a plain file (or nothing) is replaced
// whole, a FIFO with a reader or a character device is written in place,
// and anything else is refused at once with its reason, never replaced.

#include "common/outputfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fifodrain.h"
#include "scratchdir.h"

namespace nav {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir() / name).string(); }
  const fs::path& dir() const { return scratch.path(); }
  std::string read(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing::ScratchDir scratch{"outputfile"};
};

TEST_F(OutputFileTest, AFileOrNothingIsReplacedWholeAndAThingThatIsNoFileIsLeftAlone) {
  std::ofstream(path("old.png")) << "old";
  std::ofstream(path("target.png")) << "old";
  fs::create_symlink("target.png", path("link.png"));
  fs::create_symlink("nowhere/x.png", path("dangling.png"));
  fs::create_directory(path("folder.png"));
  ASSERT_EQ(::mkfifo(path("fifo.png").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", path("null.png"));
  const struct {
    const char* name;
    std::optional<std::string> problem;
  } cases[] = {
      {"new.png", std::nullopt},
      {"old.png", std::nullopt},
      {"link.png", std::nullopt},                       // the file it points to
      {"dangling.png", std::nullopt},                   // nothing there: a new file
      {"folder.png", std::string("a folder")},
      {"fifo.png", std::string("a FIFO with no reader")},  // at once, not waiting for one
      {"null.png", std::nullopt},                       // a character device, in place
      {"missing/x.png", std::string("No such file or directory")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(writeOutputFile(path(c.name), "new bytes"), c.problem);
  }
  EXPECT_EQ(read("new.png"), "new bytes");
  EXPECT_EQ(read("old.png"), "new bytes");
  EXPECT_EQ(read("target.png"), "new bytes");
  EXPECT_TRUE(fs::is_symlink(path("link.png")));
  EXPECT_TRUE(fs::is_fifo(path("fifo.png")));
  EXPECT_TRUE(fs::is_directory(path("folder.png")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 8);
}

TEST_F(OutputFileTest, AFifoWithAReaderIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo(path("live.png").c_str(), 0644), 0);
  const int reader = ::open(path("live.png").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // More than a pipe holds: the writer waits for the reader as it reads.
  const std::string bytes(1 << 20, 'p');
  FifoDrain drain(reader, 10000);
  EXPECT_EQ(writeOutputFile(path("live.png"), bytes), std::nullopt);
  const std::string got = drain.bytes();
  ::close(reader);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(fs::is_fifo(path("live.png")));
}

}  // namespace
}  // namespace nav
