// navsim given hostile paths and drivers, as a hostile user would give them:
// pipes and devices named as outputs, the program's own files, one file for
// two outputs, wrong kinds of file, names that are not UTF-8, driver
// libraries that change the floating-point mode or print, a full standard
// output. Each row checks the exit status, what was said and what the files
// became.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "programrun.h"

namespace nav::cli {
namespace {

namespace fs = std::filesystem;

// A short start run: the cursor rests on the stop zone from 1.8 s.
std::vector<std::string> shortRun(std::vector<std::string> outputs) {
  std::vector<std::string> args = {"--batch",  "--fast",   "--altitude", "0", "--north",    "0",     "--east",
                                   "0",        "--speed",  "0",          "--heading", "0", "--vspeed", "0",
                                   "--oxidiser", "10000", "--fuel",     "2000", "--cursor", "c.txt", "--press",
                                   "start"};
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

bool isFifo(const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }

// Reads a pipe from before the program starts until its writer closes it, or
// only its first `keep` bytes (then closes it, as `head -c` does).
class PipeReader {
 public:
  PipeReader(const fs::path& fifo, size_t keep = static_cast<size_t>(-1)) {
    fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_ = std::thread([this, keep] {
      char buf[4096];
      bool any = false;
      for (int waited = 0; waited < 600 && text_.size() < keep;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) == 0) {
          ++waited;
          continue;
        }
        const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, keep - text_.size()));
        if (n > 0) {
          any = true;
          text_.append(buf, static_cast<size_t>(n));
        } else if (n == 0 && (any || (p.revents & POLLHUP))) {
          break;
        } else if (n == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      ::close(fd_);
    });
  }
  std::string text() {
    if (thread_.joinable()) thread_.join();
    return text_;
  }
  ~PipeReader() { text(); }

 private:
  int fd_ = -1;
  std::string text_;
  std::thread thread_;
};

struct HostileOutput {
  const char* name;
  std::function<void(const Folder&)> prepare;  // makes the pipes, links and files
  std::vector<std::string> outputs;            // the options after a short run's
  int status;
  std::string said;  // a part of standard error; empty: nothing said
  std::function<void(const Folder&, const Ran&)> check;  // what the files became
  size_t readerKeeps = 0;  // a reader on "live" (a pipe) keeps this much; 0: none
};

TEST(NavsimHostilePaths, EachOutputIsWrittenInPlaceRefusedOrSaid) {
  const auto fifo = [](const char* name) {
    return [name](const Folder& f) { ASSERT_EQ(::mkfifo((f.path() / name).c_str(), 0644), 0); };
  };
  const auto link = [](const char* name, std::string target) {
    return [name, target](const Folder& f) { fs::create_symlink(target, f.path() / name); };
  };
  const std::string plan = "cheminspatial.txt";
  const std::vector<HostileOutput> cases = {
      {"a pipe with a reader takes the track in place", fifo("live.gpx"), {"--track", "live.gpx"}, 0, "",
       [](const Folder& f, const Ran&) { EXPECT_TRUE(isFifo(f.path() / "live.gpx")); }, 1u << 30},
      {"a pipe without a reader: the track is said once and the run goes on", fifo("live.gpx"),
       {"--track", "live.gpx"}, 0, "navsim: warning: cannot write 'live.gpx': a pipe that no program reads\n",
       [](const Folder& f, const Ran& r) {
         EXPECT_TRUE(isFifo(f.path() / "live.gpx"));
         EXPECT_NE(r.out.find("Memo17: "), std::string::npos);
       }},
      {"a pipe without a reader: the telemetry is said and left out, nothing waits", fifo("live.csv"),
       {"--telemetry", "live.csv"}, 0,
       "navsim: warning: cannot write the telemetry file 'live.csv': a pipe that no program reads\n",
       [](const Folder& f, const Ran&) { EXPECT_TRUE(isFifo(f.path() / "live.csv")); }},
      // 600 s of rows, more than the pipe holds: the writes wait for the
      // reader, which goes away after 100 bytes.
      {"a reader that goes away: the telemetry stops, said once, the run goes on",
       [](const Folder& f) {
         f.write("c.txt", "600 260 110\n");
         ASSERT_EQ(::mkfifo((f.path() / "live.csv").c_str(), 0644), 0);
       },
       {"--telemetry", "live.csv"}, 0, "cannot write the telemetry file 'live.csv': Broken pipe",
       [](const Folder& f, const Ran& r) {
         EXPECT_TRUE(isFifo(f.path() / "live.csv"));
         EXPECT_NE(r.out.find("Memo17: "), std::string::npos);
       },
       100},
      {"a link to a device takes the plot in place; the device stays", link("p.png", "/dev/null"),
       {"--plot", "p.png"}, 0, "",
       [](const Folder& f, const Ran&) {
         EXPECT_EQ(fs::read_symlink(f.path() / "p.png"), "/dev/null");
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       }},
      {"a link to a file: the file gets the track, the link stays",
       [](const Folder& f) {
         fs::create_directory(f.path() / "kept");
         f.write("kept/t.kml", "old");
         fs::create_symlink("kept/t.kml", f.path() / "t.kml");
       },
       {"--track", "t.kml", "--snapshot", "s.png"}, 0, "",
       [](const Folder& f, const Ran&) {
         EXPECT_TRUE(fs::is_symlink(f.path() / "t.kml"));
         EXPECT_NE(f.read("kept/t.kml").find("</kml>"), std::string::npos);
         EXPECT_EQ(f.read("s.png").substr(1, 3), "PNG");
       }},
      {"the flight plan through a link", link("plan.csv", plan), {"--telemetry", "plan.csv"}, 2,
       "navsim: --telemetry 'plan.csv' names the flight plan 'cheminspatial.txt'; give the output another file\n",
       nullptr},
      {"the position file through a link", link("c.kml", "carte.txt"), {"--track", "c.kml"}, 2,
       "navsim: --track 'c.kml' names the position file 'carte.txt'", nullptr},
      {"an engine file as the journal", nullptr, {"--journal", "mot3.txt"}, 2,
       "navsim: --journal 'mot3.txt' names an engine command file 'mot3.txt'", nullptr},
      {"the export of the plan as the journal", nullptr, {"--journal", "./Table1.txt"}, 2,
       "navsim: --journal './Table1.txt' names the flight plan's export 'Table1.txt'", nullptr},
      {"the world map through a link", link("m.png", "monde4.bmp"), {"--snapshot", "m.png"}, 2,
       "navsim: --snapshot 'm.png' names navmap's world map 'monde4.bmp'", nullptr},
      {"the cursor file through a link", link("cur.csv", "c.txt"), {"--telemetry", "cur.csv"}, 2,
       "navsim: --telemetry 'cur.csv' names the cursor file 'c.txt'", nullptr},
      {"one file for the plot and the snapshot", nullptr, {"--plot", "p.png", "--snapshot", "./p.png"}, 2,
       "navsim: --plot 'p.png' and --snapshot './p.png' name the same file; give each output its own\n", nullptr},
      {"one file for the telemetry and the journal", nullptr, {"--telemetry", "t.csv", "--journal", "t.csv"}, 2,
       "navsim: --telemetry 't.csv' and --journal 't.csv' name the same file", nullptr},
      {"one existing file under two names",
       [](const Folder& f) {
         f.write("t.gpx", "old");
         fs::create_symlink("t.gpx", f.path() / "u.kml");
       },
       {"--track", "t.gpx", "--track", "u.kml"}, 2,
       "navsim: --track 'u.kml' and --track 't.gpx' name the same file", nullptr},
      {"the telemetry needs .csv", nullptr, {"--telemetry", "cheminspatial.txt"}, 2,
       "navsim: the telemetry must be a .csv file: 'cheminspatial.txt'\n", nullptr},
      {"the telemetry needs .csv, a track's name too", nullptr, {"--telemetry", "x.kml", "--track", "x.kml"}, 2,
       "navsim: the telemetry must be a .csv file: 'x.kml'\n", nullptr},
      {"names that are not UTF-8 are kept byte for byte", nullptr,
       {"--telemetry", "\xe9t\xe9.csv", "--track", "\xe9t\xe9.kml", "--track", "\xff.gpx", "--plot", "\xe9\xff.svg",
        "--snapshot", "\xe0\xe9.png"},
       0, "",
       [](const Folder& f, const Ran&) {
         for (const char* name : {"\xe9t\xe9.csv", "\xe9t\xe9.kml", "\xff.gpx", "\xe9\xff.svg", "\xe0\xe9.png"})
           EXPECT_GT(fs::file_size(f.path() / name), 0u) << name;
       }},
  };
  for (const HostileOutput& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    folder.write("c.txt", "1.8 260 110\n");
    folder.write("Table1.txt", "0\n");
    folder.write(plan, "0\n");
    folder.write("monde4.bmp", "BM");
    folder.write("carte.txt", "0 0\n");
    if (c.prepare) c.prepare(folder);
    std::unique_ptr<PipeReader> reader;
    for (const char* live : {"live.gpx", "live.csv"})
      if (c.readerKeeps && isFifo(folder.path() / live))
        reader = std::make_unique<PipeReader>(folder.path() / live, c.readerKeeps);
    const Ran ran = runProgram(NAVSIM_PROGRAM, shortRun(c.outputs), folder.path());
    EXPECT_EQ(ran.status, c.status) << ran.err;
    if (c.said.empty()) {
      EXPECT_EQ(ran.err, "");
    } else {
      EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
    }
    // Said once, whatever the number of writes.
    if (c.status == 0 && !c.said.empty()) {
      EXPECT_EQ(ran.err.find(c.said, ran.err.find(c.said) + 1), std::string::npos);
    }
    if (c.status == 2) {
      // Refused before anything ran: the own files are as they were.
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(folder.read(plan), "0\n");
      EXPECT_EQ(folder.read("carte.txt"), "0 0\n");
      EXPECT_EQ(folder.read("monde4.bmp"), "BM");
    }
    if (reader) {
      const std::string got = reader->text();
      if (c.readerKeeps > 1000) {
        EXPECT_NE(got.find("</gpx>"), std::string::npos) << got;
      }
    }
    if (c.check) c.check(folder, ran);
  }
}

// The sample flight for 60 s: the plan converted and loaded, then the start
// run, stopped by the cursor.
std::vector<std::string> sampleFlight(std::vector<std::string> more) {
  std::vector<std::string> args = {"--batch",    "--fast",   "--altitude", "0", "--north", "0", "--east", "0",
                                   "--speed",    "0",        "--heading",  "0", "--vspeed", "0",
                                   "--oxidiser", "3000",     "--fuel",     "60", "--cursor", "c.txt",
                                   "--press",    "conversion", "--press",  "plan", "--press", "start"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(NavsimHostileDrivers, ADriverChangesNeitherTheFlightNorTheTrace) {
  struct Driver {
    const char* name;
    std::string library;
    std::vector<std::string> flight;  // options after the sample flight's
    std::vector<std::string> said;    // parts of standard error
  };
  const std::vector<Driver> cases = {
      {"rounding upward as it loads", NAV_BOARD_ROUNDING, {},
       {"navsim: warning: the board library '" + std::string(NAV_BOARD_ROUNDING) +
           "' changed the floating-point mode (rounding or traps) as it loaded; navsim put it back\n"}},
      {"traps as it loads and in its calls", NAV_BOARD_TRAPS, {},
       {"navsim: warning: the board library '" + std::string(NAV_BOARD_TRAPS) +
           "' changed the floating-point mode (rounding or traps) as it loaded; navsim put it back\n"}},
      // The overflow of the altitude is the error of the press, not SIGFPE.
      {"traps, with a flight that overflows", NAV_BOARD_TRAPS, {"--altitude", "1e308"}, {}},
      // On standard error, in the order the writes leave the process: the
      // plain write at once, printf and puts when the buffer is emptied.
      {"printing as it loads and in its calls", NAV_BOARD_CHATTER, {},
       {"driver: write\ndriver: printf\ndriver: puts\n"}},
  };
  for (const Driver& d : cases) {
    SCOPED_TRACE(d.name);
    const auto fly = [&](const std::vector<std::string>& boards) {
      Folder folder;
      fs::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", folder.path() / "Table1.txt");
      folder.write("c.txt", "60 260 110\n");
      std::vector<std::string> more = boards;
      std::vector<std::string> args = sampleFlight(more);
      // A later --altitude would be given twice: the flight's own replaces it.
      if (!d.flight.empty()) args[3] = d.flight[1];
      Ran ran = runProgram(NAVSIM_PROGRAM, args, folder.path());
      ran.out += "\ncarte.txt: " + folder.read("carte.txt");
      return ran;
    };
    const Ran plain = fly({});
    const Ran driven = fly({"--boards", d.library});
    EXPECT_EQ(driven.signal, 0);
    EXPECT_EQ(driven.status, plain.status) << driven.err;
    EXPECT_TRUE(driven.out == plain.out) << "the trace or the position differs";
    EXPECT_NE(driven.err.find(plain.err), std::string::npos) << driven.err;
    for (const std::string& part : d.said) EXPECT_NE(driven.err.find(part), std::string::npos) << driven.err;
  }
}

TEST(NavsimHostilePaths, AFullStandardOutputEndsInErrorWithOneLine) {
  Folder folder;
  folder.write("Table1.txt", "0\n");
  const std::string program = NAVSIM_PROGRAM;
  const struct {
    const char* command;
    int status;
  } cases[] = {
      {" --batch --press conversion", 1},
      {" --batch --fast --press start --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 "
       "--oxidiser 10000 --fuel 2000 --cursor c.txt",
       1},
      {" --batch --press start", 1},  // already failed: its status stays
      {" --help", 1},
  };
  folder.write("c.txt", "1.8 260 110\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Ran ran = runProgram("/bin/sh", {"-c", "exec '" + program + "'" + c.command + " >/dev/full"}, folder.path());
    EXPECT_EQ(ran.status, c.status) << ran.err;
    const std::string last = ran.err.substr(ran.err.rfind('\n', ran.err.size() - 2) + 1);
    EXPECT_EQ(last.rfind("navsim: cannot write standard output", 0), 0u) << ran.err;
    EXPECT_EQ(ran.err.find("cannot write standard output"), ran.err.rfind("cannot write standard output"));
  }
}

// A file name with terminal escapes and a line end, given to each reader:
// its messages show the name with those bytes as \xHH, never raw, and never
// wait on a pipe.
TEST(NavsimHostilePaths, NamesWithEscapesAreNeverEchoedRaw) {
  const std::string name = "x\x1b[2J\x1b]0;pwned\x07\ny";
  const std::vector<std::vector<std::string>> commands = {
      {"--batch", "--cursor", name, "--press", "start"},
      {"--batch", "--replay", name},
      {"--batch", "--convert-plan", name + ".txt", "out.waypoints"},
      {"--campaign", name, "--out", "out"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[1]);
    Folder f;
    const Ran r = runProgram(NAVSIM_PROGRAM, args, f.path());
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\\x1b"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace nav::cli
