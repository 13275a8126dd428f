// `navsim --batch --convert-plan IN OUT` run as a user runs it: the files it
// writes (cheminspatial.txt the same bytes as "conversion" writes), its
// statuses and first lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programrun.h"

namespace nav::cli {
namespace {

// Two plan rows, tab-separated, with comma decimals and CRLF line ends; the second row's third
// field, -20, is what the test expects to draw the warning that step 2 aims below the ground.
const char* const kTable1 = "12,5\t3,75\t500\t150\t60\t0\t20\t3\t0\t0\r\n0\t0\t-20\t0\t40\t0\t0\t6\t0\t0\r\n";

TEST(PlanConvertCommandLine, WritesWhatConversionWritesAndGoesThroughWaypoints) {
  // The reference file: the batch program pressing "conversion" in a folder holding the same table
  // writes the cheminspatial.txt that --convert-plan must match byte for byte.
  Folder pressed;
  pressed.write("Table1.txt", kTable1);
  ASSERT_EQ(runProgram(NAVSIM_PROGRAM, {"--batch", "--press", "conversion"}, pressed.path()).status, 0);

  Folder folder;
  folder.write("Table1.txt", kTable1);
  // The below-ground warning goes to standard error only and still leaves the status at zero.
  Ran ran = runProgram(NAVSIM_PROGRAM, {"--batch", "--convert-plan", "Table1.txt", "cheminspatial.txt"}, folder.path());
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "warning: Table1.txt : étape 2 vise sous le sol (altitude -20 m)\n");
  EXPECT_EQ(folder.read("cheminspatial.txt"), pressed.read("cheminspatial.txt"));

  // --batch may follow IN and OUT; option order does not matter here.
  ran = runProgram(NAVSIM_PROGRAM, {"--convert-plan", "Table1.txt", "m.waypoints", "--batch"}, folder.path());
  EXPECT_EQ(ran.status, 0) << ran.err;
  // rfind with position 0 tests only for a prefix: the file must begin with the "QGC WPL 110"
  // header and its CRLF.
  EXPECT_EQ(folder.read("m.waypoints").rfind("QGC WPL 110\r\n", 0), 0u);
  // The .waypoints file written just before is read back as input and written as GPX, so the route
  // point checked here has passed through both conversions.
  ran = runProgram(NAVSIM_PROGRAM, {"--batch", "--convert-plan", "m.waypoints", "plan.gpx"}, folder.path());
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(folder.read("plan.gpx").find("<rtept lat=\"47.33011"), std::string::npos) << folder.read("plan.gpx");
}

// The sample plan through .waypoints and back flies the same flight, byte for
// byte: its console trace and its engine files.
TEST(PlanConvertCommandLine, ThePlanThroughWaypointsFliesTheSameFlight) {
  // Every start value is pinned to zero, so the two flights can differ only through their
  // Table1.txt.
  const std::vector<std::string> fly = {"--batch", "--fast", "--altitude", "0", "--north", "0", "--east", "0",
                                        "--speed", "0", "--heading", "0", "--vspeed", "0", "--oxidiser", "3000",
                                        "--fuel", "60", "--press", "conversion", "--press", "plan", "--press", "start"};
  Folder original, back;
  const std::string table1 = NAV_SOURCE_DIR "/sample/Table1.txt";
  std::filesystem::copy_file(table1, original.path() / "Table1.txt");
  // The sample goes out to .waypoints and back into Table1.txt in the second folder, while the
  // first keeps the sample's own bytes.
  ASSERT_EQ(runProgram(NAVSIM_PROGRAM, {"--batch", "--convert-plan", table1, "m.waypoints"}, back.path()).status, 0);
  const Ran converted = runProgram(NAVSIM_PROGRAM, {"--batch", "--convert-plan", "m.waypoints", "Table1.txt"}, back.path());
  ASSERT_EQ(converted.status, 0) << converted.err;
  const Ran a = runProgram(NAVSIM_PROGRAM, fly, original.path());
  const Ran b = runProgram(NAVSIM_PROGRAM, fly, back.path());
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
  // Besides the console trace, the engine command files, position file and trajectory must come
  // out identical.
  for (const char* file : {"mot1.txt", "mot5.txt", "mot8.txt", "carte.txt", "trajectoire.txt"})
    EXPECT_EQ(back.read(file), original.read(file)) << file;
}

// Status 2 marks a bad command line or plan name; status 1 marks an input that cannot be read or
// parsed.
TEST(PlanConvertCommandLine, EachMistakeGivesItsStatusAndFirstLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;  // the first line of standard error
    bool usage;        // the usage follows
  } cases[] = {
      {{"--convert-plan", "Table1.txt", "out.gpx"}, 2,
       "navsim: --convert-plan takes IN and OUT, with --batch and no other option", true},
      {{"--batch", "--convert-plan", "Table1.txt"}, 2,
       "navsim: --convert-plan takes IN and OUT, with --batch and no other option", true},
      {{"--batch", "--fast", "--convert-plan", "Table1.txt", "out.gpx"}, 2,
       "navsim: --convert-plan takes IN and OUT, with --batch and no other option", true},
      {{"--batch", "--convert-plan", "Table1.txt", "out.csv"}, 2,
       "error: out.csv : pas un nom de plan (Table1.txt, cheminspatial.txt, .waypoints, .gpx)", false},
      {{"--batch", "--convert-plan", "route.gpx", "out.waypoints"}, 2,
       "error: route.gpx : un plan s'écrit en GPX mais ne s'en lit pas", false},
      {{"--batch", "--convert-plan", "bad.txt", "out.gpx"}, 1,
       "error: bad.txt, ligne 2 : nombre 3 : « 5OO » n'est pas un nombre", false},
      {{"--batch", "--convert-plan", "missing.txt", "out.gpx"}, 1, "error: missing.txt : introuvable", false},
      {{"--batch", "--convert-plan", "folder/Table1.txt", "out.gpx"}, 1,
       "error: folder/Table1.txt : pas un fichier ordinaire", false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Folder folder;
    // Each case gets a fresh folder with a table whose third number is "5OO", a GPX file, and a
    // directory named Table1.txt for the not-a-regular-file case.
    folder.write("bad.txt", "1 2 3 4 5 6 7 2\n1 2 5OO 4 5 6 7 2\n");
    folder.write("route.gpx", "<gpx/>");
    std::filesystem::create_directories(folder.path() / "folder" / "Table1.txt");
    const Ran ran = runProgram(NAVSIM_PROGRAM, c.args, folder.path());
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.firstLine(true), c.line);
    EXPECT_EQ(ran.out, "");
    // With no newline, find gives npos and npos + 1 wraps to 0, so second is then the whole of
    // standard error.
    const std::string second = ran.err.substr(ran.err.find('\n') + 1);
    EXPECT_EQ(second.rfind("usage: navsim", 0) == 0, c.usage) << ran.err;
    // No refused or failed conversion may leave an output file behind.
    EXPECT_FALSE(folder.has("out.gpx") || folder.has("out.waypoints") || folder.has("out.csv"));
  }
}

}  // namespace
}  // namespace nav::cli
