// navmap's command line, run as a user runs it: one table of command lines
// with the exit status and the first line the program prints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(NavmapCommandLine, VersionIsTheNameAndTheBuildsVersion) {
  Folder folder;
  const Ran ran = runProgram(NAVMAP_PROGRAM, {"--version"}, folder.path());
  ASSERT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out.rfind(std::string("navmap ") + NAV_PROJECT_VERSION, 0), 0u) << ran.out;
}

}  // namespace
}  // namespace nav::cli
