// navmap's command line, run as a user runs it: one table of command lines
// with the exit status and the first line the program prints.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fifodrain.h"
#include "programrun.h"

namespace nav::cli {
namespace {

struct Case {
  std::vector<std::string> args;
  int status;
  std::string line;  // the first line: of standard output for status 0, else of standard error
  bool usage = false;  // the usage follows on standard error
};

TEST(NavmapCommandLine, EachCommandLineGivesItsStatusAndFirstLine) {
  const std::vector<Case> cases = {
      {{"--help"}, 0, "usage: navmap [--telemetry FILE.csv]"},
      {{"-h", "--batch"}, 0, "usage: navmap [--telemetry FILE.csv]"},
      {{}, 2, "navmap: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); --batch runs without one"},
      {{"--press", "init"}, 2, "navmap: --press needs --batch", true},
      {{"--snapshot", "a.png"}, 2, "navmap: --snapshot needs --batch", true},
      {{"--window"}, 2, "navmap: unknown option '--window'", true},
      {{"--batch"}, 2, "navmap: no --press given", true},
      {{"--batch", "--press"}, 2, "navmap: --press given no button", true},
      {{"--batch", "--press", "fly"}, 2, "navmap: unknown button 'fly'", true},
      {{"--batch", "--press", "Init"}, 2, "navmap: unknown button 'Init'", true},
      {{"--batch", "--snapshot", "a.png"}, 2, "navmap: no --press given", true},
      {{"--batch", "--snapshot", "a.png", "--snapshot", "b.png", "--press", "init"}, 2,
       "navmap: --snapshot given twice", true},
      {{"--batch", "--snapshot", "--press", "init"}, 2, "navmap: --snapshot needs a value", true},
      {{"--batch", "--snapshot", "x.jpg", "--press", "view"}, 2, "navmap: the snapshot must be a .png file: 'x.jpg'",
       true},
      {{"--batch", "--batch", "--press", "init"}, 2, "navmap: --batch given twice", true},
      {{"--batch", "--press", "init", "extra"}, 2, "navmap: unexpected argument 'extra'", true},
      {{"--batch", "--boards", "x.so", "--press", "init"}, 2, "navmap: unknown option '--boards'", true},
      {{"--batch", "--cursor", "c.txt", "--press", "init"}, 2, "navmap: unknown option '--cursor'", true},
      {{"--telemetry", "t.csv"}, 2,
       "navmap: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); --batch runs without one"},
      {{"--batch", "--press", "init", "--telemetry"}, 2, "navmap: --telemetry needs a value", true},
      {{"--batch", "--press", "init", "--telemetry="}, 2, "navmap: missing value after --telemetry", true},
      {{"--batch", "--press", "init", "--telemetry", "a.csv", "--telemetry", "b.csv"}, 2,
       "navmap: --telemetry given twice", true},
      {{"--batch", "--press", "view", "--track", "t.kml"}, 2, "navmap: unknown option '--track'", true},
      {{"--batch", "--press", "view", "--telemetry", "missing.csv"}, 0, ""},  // read only by "init"
      {{"--batch", "--press", "view", "--press", "view"}, 0, ""},
      {{"--batch", "--press=view", "--snapshot=map.png"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Folder folder;
    folder.write("carte.txt", "47.33 -121.89 100\n");
    const Ran ran = runProgram(NAVMAP_PROGRAM, c.args, folder.path());
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.firstLine(c.status != 0), c.line);
    if (c.status == 2) {
      EXPECT_EQ(ran.out, "");
      EXPECT_FALSE(folder.has("x.jpg"));
      const std::string second = ran.err.substr(ran.err.find('\n') + 1);
      if (c.usage) {
        EXPECT_EQ(second.rfind("usage: navmap", 0), 0u) << ran.err;
      } else {
        EXPECT_EQ(second, "") << ran.err;
      }
    }
    if (c.status == 0 && c.args.front() == "--batch") {
      EXPECT_EQ(ran.err, "");
    }
  }
}

// Paths that are not plain files never make navmap wait nor get replaced: a
// FIFO as the telemetry file is an error at once, as the snapshot it is
// written in place when a reader holds it open and refused when none does.
TEST(NavmapCommandLine, FifosNeitherHangNorGetReplaced) {
  Folder folder;
  folder.write("cheminspatial.txt", "0 0 0 0 0 0 0 0 0 0\n");
  std::filesystem::copy_file(NAV_SOURCE_DIR "/sample/monde4.bmp", folder.path() / "monde4.bmp");
  const std::string csv = (folder.path() / "live.csv").string(), png = (folder.path() / "live.png").string();
  ASSERT_EQ(::mkfifo(csv.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(png.c_str(), 0644), 0);

  Ran ran = runProgram(NAVMAP_PROGRAM, {"--batch", "--telemetry", "live.csv", "--press", "init"}, folder.path());
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "error: telemetry file 'live.csv': cannot be opened: not a plain file\n");

  ran = runProgram(NAVMAP_PROGRAM, {"--batch", "--press", "view", "--snapshot", "live.png"}, folder.path());
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "error: Fichier introuvable : carte.txt\nerror: cannot write the snapshot 'live.png': a FIFO with no reader\n");
  EXPECT_TRUE(std::filesystem::is_fifo(png));

  // With a reader: the picture goes through the FIFO, the same bytes as into a file.
  const int reader = ::open(png.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FifoDrain drain(reader, 60000);  // a minute at most
  ran = runProgram(NAVMAP_PROGRAM, {"--batch", "--press", "view", "--snapshot", "live.png"}, folder.path());
  const std::string got = drain.bytes();
  ::close(reader);
  EXPECT_EQ(ran.status, 1);  // the press, not the snapshot
  EXPECT_EQ(ran.err, "error: Fichier introuvable : carte.txt\n");
  EXPECT_TRUE(std::filesystem::is_fifo(png));
  ran = runProgram(NAVMAP_PROGRAM, {"--batch", "--press", "view", "--snapshot", "file.png"}, folder.path());
  EXPECT_EQ(got.size(), folder.read("file.png").size());
  EXPECT_TRUE(got == folder.read("file.png"));
}

TEST(NavmapCommandLine, VersionIsTheNameAndTheBuildsVersion) {
  Folder folder;
  const Ran ran = runProgram(NAVMAP_PROGRAM, {"--version"}, folder.path());
  ASSERT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out.rfind(std::string("navmap ") + NAV_PROJECT_VERSION, 0), 0u) << ran.out;
}

}  // namespace
}  // namespace nav::cli
