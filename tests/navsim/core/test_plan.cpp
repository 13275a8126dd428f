// The two flight-plan commands without a run: loading cheminspatial.txt into
// the plan table, and converting the decimal-comma export Table1.txt into it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakehost.h"
#include "navsim/core/form.h"
#include "navsim/core/guidance.h"

namespace navsim {
namespace {

using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

// A plan line of the given numbers separated by tabs, ended by CR LF.
std::string line(const std::vector<std::string>& numbers) {
  std::string s;
  for (size_t i = 0; i < numbers.size(); ++i) s += (i ? "\t" : "") + numbers[i];
  return s + "\r\n";
}

// Ten numbers r1 .. r10 (r = the line's number times ten).
std::string numberedLine(int n) {
  std::vector<std::string> v;
  for (int k = 1; k <= 10; ++k) v.push_back(std::to_string(n * 10 + k));
  return line(v);
}

struct LoadCase {
  const char* name;
  const char* file;  // nullptr: no cheminspatial.txt
  // Expected rows 1..9, columns 1..8 (row 9 is never loaded).
  std::vector<std::vector<double>> rows;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

std::vector<double> numbered(int n) {
  std::vector<double> v;
  for (int k = 1; k <= 8; ++k) v.push_back(n * 10 + k);
  return v;
}
const std::vector<double> kZeros(8, 0.0);

class PlanLoad : public ::testing::TestWithParam<LoadCase> {};

// Every test starts from a plan full of 7s, so a row the file does not give
// shows whether it was cleared.
TEST_P(PlanLoad, FillsRowsOneToEight) {
  const LoadCase& c = GetParam();
  ScratchDir dir;
  if (c.file) writeFile("cheminspatial.txt", c.file);
  TForm1 f;
  for (auto& row : f.voyage)
    for (double& v : row) v = 7;
  f.Button4Click();
  ASSERT_EQ(c.rows.size(), 9u);
  for (int j = 1; j <= 9; ++j) {
    std::vector<double> got(f.voyage[j] + 1, f.voyage[j] + 9);
    EXPECT_EQ(got, c.rows[j - 1]) << "row " << j;
  }
  // Row 0, column 0 and the extra columns are never touched.
  EXPECT_EQ(f.voyage[0][1], 7);
  EXPECT_EQ(f.voyage[1][0], 7);
}

std::string nineLines() {
  std::string s;
  for (int n = 1; n <= 9; ++n) s += numberedLine(n);
  return s;
}
const std::string kNineLines = nineLines();

const std::vector<double> kSevens(8, 7.0);

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanLoad,
    ::testing::Values(
        // Eight numbers of the first eight lines; the ninth line and the last
        // two numbers of each line are not read.
        LoadCase{"TenNumbersALine", kNineLines.c_str(),
                 {numbered(1), numbered(2), numbered(3), numbered(4), numbered(5), numbered(6), numbered(7),
                  numbered(8), kSevens}},
        // No file: all eight rows read as zeros.
        LoadCase{"NoFileClearsThePlan", nullptr,
                 {kZeros, kZeros, kZeros, kZeros, kZeros, kZeros, kZeros, kZeros, kSevens}},
        // A read passes over the line end: a short line takes its last number
        // from the next line, whose rest is then skipped.
        LoadCase{"ShortLineBorrowsFromTheNext",
                 "1 2 3 4 5 6 7\n99 98 97\n21 22 23 24 25 26 27 28 29 30\n",
                 {{1, 2, 3, 4, 5, 6, 7, 99}, {21, 22, 23, 24, 25, 26, 27, 28}, kZeros, kZeros, kZeros, kZeros,
                  kZeros, kZeros, kSevens}},
        // A token that is not a number reads as 0 and the reading goes on.
        LoadCase{"NotANumberReadsZero", "1 x 3 4,5 5 -6 7e1 .5\n",
                 {{1, 0, 3, 0, 5, -6, 70, 0.5}, kZeros, kZeros, kZeros, kZeros, kZeros, kZeros, kZeros, kSevens}},
        // A Ctrl-Z ends the file.
        LoadCase{"CtrlZEndsTheFile", "1 2 3 4 5 6 7 8\n11 12\x1A 13 14\n",
                 {{1, 2, 3, 4, 5, 6, 7, 8}, {11, 12, 0, 0, 0, 0, 0, 0}, kZeros, kZeros, kZeros, kZeros, kZeros,
                  kZeros, kSevens}},
        // Only a line feed ends a line; a carriage return is a separator.
        LoadCase{"CarriageReturnAloneIsNoLineEnd", "1 2 3 4 5 6 7 8 9 10\r21 22\n31 32 33 34 35 36 37 38\n",
                 {{1, 2, 3, 4, 5, 6, 7, 8}, {31, 32, 33, 34, 35, 36, 37, 38}, kZeros, kZeros, kZeros, kZeros, kZeros,
                  kZeros, kSevens}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---- Conversion ----

TEST(PlanConversion, CommasBecomePointsUpToTheFirstCtrlZ) {
  ScratchDir dir;
  writeFile("Table1.txt", "12,5\t3,75\t500\r\n,5 1,2;3\r\n\x1A" "9,9\r\n");
  TForm1 f;
  f.Button5Click();
  EXPECT_EQ(readFile("cheminspatial.txt"), "12.5\t3.75\t500\r\n.5 1.2;3\r\n");
  f.Button4Click();
  EXPECT_EQ(f.voyage[1][1], 12.5);
  EXPECT_EQ(f.voyage[1][2], 3.75);
  EXPECT_EQ(f.voyage[1][3], 500);
  EXPECT_EQ(f.voyage[1][4], 0.5);  // the next line's first number
  EXPECT_EQ(f.voyage[1][5], 0);    // "1.2;3" is not a number
}

TEST(PlanConversion, WithoutTable1ThePlanFileStaysAsItWas) {
  ScratchDir dir;
  TForm1 f;
  f.Button5Click();
  EXPECT_FALSE(std::filesystem::exists("cheminspatial.txt"));
  writeFile("cheminspatial.txt", "1 2 3\n");
  f.Button5Click();
  EXPECT_EQ(readFile("cheminspatial.txt"), "1 2 3\n");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST(PlanConversion, ClosesATrajectoryLogLeftOpen) {
  ScratchDir dir;
  writeFile("Table1.txt", "1,5\n");
  TForm1 f;
  f.trajectoire.assign("trajectoire.txt");
  f.trajectoire.rewrite();
  f.trajectoire.write("record\r\n");
  EXPECT_EQ(readFile("trajectoire.txt"), "");  // still buffered
  f.Button5Click();
  EXPECT_FALSE(f.trajectoire.isOpen());
  EXPECT_EQ(readFile("trajectoire.txt"), "record\r\n");
  EXPECT_EQ(readFile("cheminspatial.txt"), "1.5\n");
}


// ---- What the commands say ----

// The legs a plan has: up to a hold row (counted) or to an all-zero row.
TEST(PlanLegs, CountedUpToTheHoldOrTheFirstEmptyRow) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> rows;  // rows 1.., columns 1..8
    int legs;
  } cases[] = {
      {"Empty", {}, 0},
      {"HoldCounted", {{1, 0, 0, 0, 0, 0, 0, 2}, {2, 0, 0, 0, 0, 0, 0, 6}, {3, 0, 0, 0, 0, 0, 0, 2}}, 2},
      {"EmptyRowEnds", {{1, 0, 0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 2}}, 1},
      {"FirstRowEmpty", {{0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 6}}, 0},
      // A row of zeros but its code is a leg: the hold alone.
      {"HoldAlone", {{0, 0, 0, 0, 0, 0, 0, 6}}, 1},
      // Every row filled and none holds: all twenty.
      {"NoHold", std::vector<std::vector<double>>(20, {1, 1, 1, 1, 1, 1, 1, 2}), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 f;
    for (size_t j = 0; j < c.rows.size(); ++j)
      for (int k = 1; k <= 8; ++k) f.voyage[j + 1][k] = c.rows[j][k - 1];
    EXPECT_EQ(planLegCount(f), c.legs);
  }
}

// Each plan command tells the user what it did, in the command note only:
// nothing on standard error, no file touched beyond what the command writes.
// What each plan value means as a leg-end code: a code or none, a capture
// circle around the waypoint (drawn by the plot and the views), a capture
// distance used at all (checked by the plan editor), its words.
TEST(PlanLegs, LegEndCodesAndWhatTheyUse) {
  struct Row {
    double value;
    bool code, circle, capture;
    const char* words;
  };
  const Row rows[] = {
      {0, false, false, false, "code inconnu : ne finit jamais"},
      {1, true, true, true, "à portée du point (3D)"},
      {2, true, true, true, "à portée du point (horizontale)"},
      {3, true, false, true, "à l'altitude prévue"},
      {4, true, false, false, "au cap visé"},
      {5, true, true, true, "à portée et lent"},
      {6, true, false, false, "jamais (dernière étape)"},
      {7, false, false, false, "code inconnu : ne finit jamais"},
      {2.5, false, false, false, "code inconnu : ne finit jamais"},
      {-1, false, false, false, "code inconnu : ne finit jamais"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(legEndOf(r.value).has_value(), r.code);
    const int code = static_cast<int>(r.value);
    EXPECT_EQ(r.code && endsWithinCircle(code), r.circle);
    EXPECT_EQ(r.code && usesCaptureDistance(code), r.capture);
    EXPECT_STREQ(legEndName(r.value), r.words);
  }
}

TEST(PlanCommands, SayWhatTheyDid) {
  const std::string sample = readFile(std::string(NAV_SOURCE_DIR) + "/sample/cheminspatial.txt");
  const std::string table = readFile(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt");
  struct Case {
    const char* name;
    const char* table1;  // nullptr: none
    const char* plan;    // nullptr: none
    void (TForm1::*press)();
    const char* note;
  } cases[] = {
      {"Loaded", nullptr, sample.c_str(), &TForm1::Button4Click, "plan chargé : 5 étapes (cheminspatial.txt)"},
      {"OneLeg", nullptr, "0 0 -20 0 40 0 0 6 0 0\n", &TForm1::Button4Click, "plan chargé : 1 étape (cheminspatial.txt)"},
      {"PlanMissing", nullptr, nullptr, &TForm1::Button4Click, "cheminspatial.txt introuvable : plan vide"},
      {"NotNumbers", nullptr, "hello world\n", &TForm1::Button4Click,
       "cheminspatial.txt : aucune étape lisible : plan vide"},
      {"Converted", table.c_str(), "old\n", &TForm1::Button5Click,
       "cheminspatial.txt écrit depuis Table1.txt : « plan de vol en txt » le charge"},
      {"Table1Missing", nullptr, "old\n", &TForm1::Button5Click, "Table1.txt introuvable : cheminspatial.txt inchangé"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.table1) writeFile("Table1.txt", c.table1);
    if (c.plan) writeFile("cheminspatial.txt", c.plan);
    TForm1 f;
    ::testing::internal::CaptureStderr();
    (f.*c.press)();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(f.commandNote, c.note);
    if (c.press == &TForm1::Button5Click) {
      EXPECT_EQ(readFile("cheminspatial.txt"), c.table1 ? sample : std::string(c.plan));
    }
  }
  // A folder in the plan's place reads as an unreadable file.
  ScratchDir dir;
  std::filesystem::create_directory("cheminspatial.txt");
  std::filesystem::create_directory("Table1.txt");
  TForm1 f;
  f.Button4Click();
  EXPECT_EQ(f.commandNote, "cheminspatial.txt illisible : plan vide");
  f.Button5Click();
  EXPECT_EQ(f.commandNote, "Table1.txt illisible : cheminspatial.txt inchangé");
}

// A plan file of 2 GB (sparse: the sample, then zeros) is taken up to the
// read limit only: "conversion" writes that much, at the limit's last line
// end, and both commands say that the rest was left.
TEST(PlanCommands, AHugePlanFileIsReadUpToTheLimitAndSaidSo) {
  const std::string table = readFile(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt");
  const std::string sample = readFile(std::string(NAV_SOURCE_DIR) + "/sample/cheminspatial.txt");
  constexpr size_t kLimit = 64 * 1024;
  ScratchDir dir;
  // The sample, then lines of numbers past the limit, then a sparse tail.
  std::string text = table;
  while (text.size() < kLimit + 100) text += "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n";
  writeFile("Table1.txt", text);
  std::filesystem::resize_file("Table1.txt", 2ull << 30);
  TForm1 f;
  f.Button5Click();
  EXPECT_EQ(f.commandNote,
            "cheminspatial.txt écrit depuis Table1.txt : « plan de vol en txt » le charge ; Table1.txt trop long : "
            "seuls ses 64 Kio premiers sont convertis");
  const std::string written = readFile("cheminspatial.txt");
  EXPECT_LE(written.size(), kLimit);
  EXPECT_GT(written.size(), kLimit - 40);
  EXPECT_EQ(written.back(), '\n');
  EXPECT_EQ(written.substr(0, sample.size()), sample);
  std::filesystem::resize_file("cheminspatial.txt", 2ull << 30);
  f.Button4Click();
  EXPECT_EQ(f.commandNote,
            "plan chargé : 5 étapes (cheminspatial.txt) ; fichier trop long : seuls ses 64 Kio premiers sont lus");
  // A file of exactly the limit is read whole, without a word.
  writeFile("Table1.txt", std::string(kLimit - 2, ' ') + "\r\n");
  f.Button5Click();
  EXPECT_EQ(f.commandNote, "cheminspatial.txt écrit depuis Table1.txt : « plan de vol en txt » le charge");
  EXPECT_EQ(readFile("cheminspatial.txt").size(), kLimit);
}

}  // namespace
}  // namespace navsim
