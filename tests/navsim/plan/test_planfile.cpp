// The plan editor's document: its files read and written back byte for byte,
// the values it reads being those "plan de vol en txt" loads, the waypoints
// and GPX conversions (read back by gpsbabel and xmllint), the files it
// refuses with their line, the checks, the edits and --convert-plan.

#include "navsim/plan/planfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "toolcheck.h"
#include "fakehost.h"
#include "navsim/core/form.h"
#include "navsim/core/geoposition.h"
#include "navsim/core/guidance.h"

namespace navsim {
namespace {

using testing::ScratchDir;
using ::testing::HasSubstr;

// The sample plan files are read from the sample folder under NAV_SOURCE_DIR, so tests find them
// whatever folder they run in.
const std::string kSampleDir = std::string(NAV_SOURCE_DIR) + "/sample";

// Parses the bytes as a plan. A read error becomes a non-fatal test failure carrying the error's
// message, and an empty document comes back so the calling test keeps going. The name "plan"
// appears only in that message.
PlanDocument read(std::string_view bytes, PlanFormat f) {
  auto r = readPlan(bytes, f, "plan");
  if (const PlanReadError* e = std::get_if<PlanReadError>(&r)) {
    ADD_FAILURE() << e->message();
    return {};
  }
  return std::get<PlanDocument>(r);
}

// What "plan de vol en txt" loads from cheminspatial.txt bytes.
class Bytes final : public FileSource {
 public:
  // Keeps the bytes once, so every file the form opens through this source gives these same bytes.
  explicit Bytes(std::string b) : b_(std::move(b)) {}
  // The file name is ignored and the bytes are cut to the limit asked, so the simulator's loader
  // sees exactly the text handed to the constructor.
  nav::FileBytes read(const std::string&, size_t limit) override { return {b_.substr(0, limit), 0}; }

 private:
  std::string b_;
};

// Runs the simulator's own loader on the converted text and compares every cell of its table with
// the document. Rows run 1 to 8 and columns 1 to kPlanColumns, both counted from 1. A document of
// three legs expects rows 4 to 8 to load as 0 in every column.
void expectLoadedAsDocument(const PlanDocument& doc, const std::string& chemin) {
  Bytes files(chemin);
  TForm1 form;
  form.files = &files;
  // The "plan de vol en txt" button reads through form.files, so it loads the chemin bytes given
  // here.
  form.Button4Click();
  for (int row = 1; row <= 8; ++row)
    for (int c = 1; c <= kPlanColumns; ++c) {
      // Legs past the document's last one load as zeros: leg.at takes the same 1-based column the
      // form's table uses.
      const double expected = row <= static_cast<int>(doc.legs.size()) ? doc.legs[row - 1].at(c) : 0;
      EXPECT_EQ(form.voyage[row][c], expected) << "row " << row << " column " << c;
    }
}

// Each case must come back byte for byte when written in its own format. A Table1 case must also
// write a cheminspatial.txt equal to what conversionOf gives. Both must then load in the simulator
// as the document's values.
TEST(PlanFile, TextPlansComeBackByteForByteAndReadAsTheSimulatorLoadsThem) {
  const std::string sample = testing::readFile(kSampleDir + "/Table1.txt");
  struct Case {
    const char* name;
    PlanFormat format;
    std::string bytes;
  } cases[] = {
      {"the sample's export", PlanFormat::Table1, sample},
      {"the sample's converted plan", PlanFormat::Cheminspatial, testing::readFile(kSampleDir + "/cheminspatial.txt")},
      {"LF, spaces and tabs mixed, no final line end", PlanFormat::Table1,
       "1 2\t 3,5  4,25\t5\t6\t7,0\t1\t0\t0\n  -8,5e1\t+2\t.5\t4,\t5\t6\t7\t6\t0\t0"},
      {"text after the tenth number, blank lines, a Ctrl-Z tail", PlanFormat::Table1,
       "\r\n1\t2\t3\t4\t5\t6\t7\t2\t0\t0\t11\tnote\r\n\r\n2\t3\t4\t5\t6\t7\t8\t6\t0\t0\r\n\r\n\x1A garbage, 1,2\r\n"},
      {"eight and nine numbers a line", PlanFormat::Cheminspatial, "1 2 3 4 5 6 7 2\n1.5 2 3 4 5 6 7 6 9\n"},
      {"points in an export, CR LF", PlanFormat::Table1, "100.5\t0\t300,25\t60\t40\t0\t150\t1\t0\t0\r\n"},
      {"empty", PlanFormat::Table1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanDocument doc = read(c.bytes, c.format);
    // Exact bytes back means the reader keeps each line's separators, blank lines, the text after
    // the numbers, the Ctrl-Z tail and a missing last line end.
    EXPECT_EQ(writePlan(doc, c.format), c.bytes);
    // A cheminspatial file is already the text the simulator loads, so its bytes are used as they
    // are; a Table1 file goes through conversionOf first.
    const std::string chemin = c.format == PlanFormat::Table1 ? conversionOf(c.bytes) : c.bytes;
    if (c.format == PlanFormat::Table1) {
      EXPECT_EQ(writePlan(doc, PlanFormat::Cheminspatial), chemin);
    }
    expectLoadedAsDocument(doc, chemin);
  }
  // The sample reads as its seven legs.
  const PlanDocument doc = read(sample, PlanFormat::Table1);
  // The sample has seven lines, the last three being the same hold line.
  ASSERT_EQ(doc.legs.size(), 7u);
  EXPECT_EQ(doc.legs[1].at(kPlanNorth), 3000);
  EXPECT_EQ(doc.legs[0].at(kPlanCapture), 150);
  EXPECT_EQ(doc.legs[4].at(kPlanAltitude), -20);
  // The document remembers the sample's CR LF and tab, so lines it adds are written the same way.
  EXPECT_EQ(doc.lineEnd, "\r\n");
  EXPECT_EQ(doc.separator, "\t");
}

// Metres between two latitude/longitude pairs (small distances).
double metresApart(double lat1, double lon1, double lat2, double lon2) {
  // Metres per degree of latitude on a sphere of radius 6378000 m: π/180 × 6378000 ≈ 111317 m.
  const double k = 3.141592653589793 / 180 * 6378000;
  // East is scaled by the cosine of the first latitude. At 47° that is about 0.682, so 0.001° of
  // longitude is about 76 m.
  const double dn = (lat1 - lat2) * k, de = (lon1 - lon2) * k * std::cos(lat1 * 3.141592653589793 / 180);
  return std::hypot(dn, de);
}

// Splits a waypoints text into rows of numbers, one per line after the header, and drops lines
// that hold no number.
std::vector<std::vector<double>> waypointRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  // The first line is the "QGC WPL 110" header, not a row.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::vector<double> row;
    double v;
    while (f >> v) row.push_back(v);
    // A blank line gives an empty row, which is skipped so row indices match between input and
    // output.
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// Rows are compared by field: 3 is the command, 8 and 9 are latitude and longitude, 10 is the
// altitude.
TEST(PlanFile, WaypointsKeepEveryWaypointToWhatItsTextHolds) {
  const std::string file =
      "QGC WPL 110\n"
      "0\t1\t0\t16\t0\t0\t0\t0\t47.3301\t-121.8902\t120.5\t1\n"
      "1\t0\t3\t16\t0\t25\t0\t0\t47.3500000\t-121.8500000\t300\t1\n"
      "2\t0\t3\t16\t0\t40\t0\t0\t47.2000000\t-122.3000000\t250\t1\n"
      "3\t0\t0\t17\t0\t0\t30\t0\t-33.8688000\t151.2093000\t10\t1\n"
      "4\t0\t3\t21\t0\t0\t0\t0\t47.330000001\t-121.889999999\t0\t1\n";
  const PlanDocument doc = read(file, PlanFormat::Waypoints);
  // Five rows give four legs: the first row, index 0, is the home row and is not a leg.
  ASSERT_EQ(doc.legs.size(), 4u);
  // The first leg's capture distance of 25 comes from field 5 of its row. A plain row of command
  // 16 reads as leg-end code 2.
  EXPECT_EQ(doc.legs[0].at(kPlanCapture), 25);
  EXPECT_EQ(doc.legs[0].at(kPlanLegEnd), 2);
  // The third leg comes from the row with command 17 and 30 in field 6: it reads as code 6 with a
  // capture distance of 30.
  EXPECT_EQ(doc.legs[2].at(kPlanLegEnd), 6);
  EXPECT_EQ(doc.legs[2].at(kPlanCapture), 30);
  // North of the base point, as the position record measures it, to the
  // centimetre a latitude of seven decimals holds.
  EXPECT_EQ(doc.legs[0].at(kPlanNorth), std::round(0.02 * 3.1415926535 / 180 * 6378000 * 100) / 100);

  // Written back, the legs' rows must match the input row for row once the change-speed rows
  // navsim adds are removed.
  const std::string written = writePlan(doc, PlanFormat::Waypoints);
  auto before = waypointRows(file), after = waypointRows(written);
  // The legs' rows: navsim's own change-speed rows aside.
  std::erase_if(after, [](const std::vector<double>& row) { return row[3] == 178; });
  // Only the rows of command 178 are extra. Every input row, the home row included, comes back
  // once and in order.
  ASSERT_EQ(after.size(), before.size());
  // The home row is compared exactly: its values are not turned into a leg and rebuilt.
  EXPECT_EQ(after[0], before[0]);  // the home row as it was
  for (size_t i = 1; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    // Seven decimals hold a centimetre; across the globe, east moves with north.
    EXPECT_LT(metresApart(before[i][8], before[i][9], after[i][8], after[i][9]), 0.02);
    // Altitude is written as read. The position is only required within 2 cm, because it goes
    // through north and east metres; the last row's nine decimals are one example.
    EXPECT_EQ(after[i][10], before[i][10]);
    // Command 21 comes back as 17; every other command is written as read.
    EXPECT_EQ(after[i][3], before[i][3] == 21 ? 17 : before[i][3]);
  }
  // And the plan through waypoints: north and east within a centimetre, the
  // codes 2 and 6 and the capture distances kept.
  const PlanDocument sample = read(testing::readFile(kSampleDir + "/Table1.txt"), PlanFormat::Table1);
  // The sample's seven legs go to waypoints and back. North and east agree to a centimetre, while
  // altitude and capture distance agree exactly.
  const PlanDocument back = read(writePlan(sample, PlanFormat::Waypoints), PlanFormat::Waypoints);
  ASSERT_EQ(back.legs.size(), sample.legs.size());
  for (size_t i = 0; i < sample.legs.size(); ++i) {
    EXPECT_NEAR(back.legs[i].at(kPlanNorth), sample.legs[i].at(kPlanNorth), 0.01);
    EXPECT_NEAR(back.legs[i].at(kPlanEast), sample.legs[i].at(kPlanEast), 0.01);
    EXPECT_EQ(back.legs[i].at(kPlanAltitude), sample.legs[i].at(kPlanAltitude));
    EXPECT_EQ(back.legs[i].at(kPlanCapture), sample.legs[i].at(kPlanCapture));
    // Only codes 2 and 6 must survive this file; the first leg's code 3 is not checked here.
    if (sample.legs[i].at(kPlanLegEnd) == 2 || sample.legs[i].at(kPlanLegEnd) == 6) {
      EXPECT_EQ(back.legs[i].at(kPlanLegEnd), sample.legs[i].at(kPlanLegEnd));
    }
  }
}

// A plan written to waypoints by navsim reads back as the same plan: every
// column the simulator flies, exactly (the ignored columns 6, 9 and 10 read
// as 0). Each row of the table is a plan.
TEST(PlanFile, WaypointsWrittenByNavsimHoldTheWholePlan) {
  // Every plan here must go to waypoints and back with every flown column exact, not merely within
  // a centimetre.
  const std::string sample = testing::readFile(kSampleDir + "/Table1.txt");
  const std::vector<std::string> plans = {
      sample,
      // Every leg-end code, limits changing and staying, decimals, far legs.
      "3717\t-1250,5\t47\t150\t47\t0\t20\t3\r\n"
      "3717,25\t12,125\t300\t150\t47\t0\t35,5\t1\r\n"
      "95000\t-88000,75\t1200\t220,5\t12,3\t0\t15\t4\r\n"
      "-20000,001\t0,1\t250\t60\t40\t0\t40\t5\r\n"
      "0\t0\t0\t60\t40\t0\t0\t2\r\n"
      "150\t150\t0\t60\t40\t0\t7,5\t6\r\n",
  };
  for (const std::string& text : plans) {
    SCOPED_TRACE(text.substr(0, 40));
    // The second plan has eight numbers a line and uses all six leg-end codes, decimals in several
    // columns and legs tens of kilometres out.
    const PlanDocument doc = read(text, PlanFormat::Table1);
    const std::string written = writePlan(doc, PlanFormat::Waypoints);
    const PlanDocument back = read(written, PlanFormat::Waypoints);
    // The written file is printed with any failure so the offending row can be seen.
    ASSERT_EQ(back.legs.size(), doc.legs.size()) << written;
    for (size_t i = 0; i < doc.legs.size(); ++i)
      for (int c : {kPlanNorth, kPlanEast, kPlanAltitude, kPlanHorizontalLimit, kPlanVerticalLimit, kPlanCapture,
                    kPlanLegEnd})
        EXPECT_EQ(back.legs[i].at(c), doc.legs[i].at(c)) << "leg " << i + 1 << ", column " << c << "\n" << written;
    // And once more through Table1.txt: the same bytes.
    const std::string table1 = writePlan(back, PlanFormat::Table1);
    // Table1 to waypoints and back twice more must give the same Table1 bytes, so a second trip
    // changes nothing further.
    EXPECT_EQ(writePlan(read(writePlan(read(table1, PlanFormat::Table1), PlanFormat::Waypoints), PlanFormat::Waypoints),
                        PlanFormat::Table1),
              table1);
  }
}

// A waypoints file from a ground station, without navsim's change-speed rows
// or codes, reads as a plain list of waypoints; its change-speed rows, where
// it has some, set the limits of the legs after them.
TEST(PlanFile, AGroundStationsWaypointsReadAsWaypoints) {
  // Two waypoint rows give two legs; the two rows of command 178 carry speeds and are not legs.
  const PlanDocument plain = read(
      "QGC WPL 110\n"
      "0\t1\t0\t16\t0\t0\t0\t0\t47.33\t-121.89\t0\t1\n"
      "1\t0\t3\t16\t0\t25\t12.5\t0\t47.35\t-121.85\t300\t1\n"
      "2\t0\t2\t178\t1\t20\t-1\t0\t0\t0\t0\t1\n"
      "3\t0\t2\t178\t3\t2\t-1\t0\t0\t0\t0\t1\n"
      "4\t0\t3\t16\t0\t25\t0\t0\t47.3509\t-121.8\t250\t1\n",
      PlanFormat::Waypoints);
  ASSERT_EQ(plain.legs.size(), 2u);
  // The 12.5 in field 6 of the first waypoint row does not become a leg-end code; the plain
  // waypoint's 2 is kept.
  EXPECT_EQ(plain.legs[0].at(kPlanLegEnd), 2);  // a pass radius of 12.5 m is no code
  // No change-speed row comes before the first leg, so it takes the limits 60 and 40, the same
  // values a new leg gets in an empty plan.
  EXPECT_EQ(plain.legs[0].at(kPlanHorizontalLimit), 60);
  EXPECT_EQ(plain.legs[0].at(kPlanVerticalLimit), 40);
  // The first change-speed row's 20 m/s is multiplied by 3.6: 20 × 3.6 = 72.
  EXPECT_EQ(plain.legs[1].at(kPlanHorizontalLimit), 72);  // 20 m/s
  // The second change-speed row's 2 m/s gives the vertical limit: 2 × 3.6 = 7.2.
  EXPECT_EQ(plain.legs[1].at(kPlanVerticalLimit), 7.2);   // the descent's, without a climb
  // North from a latitude of 4 decimals: to the 0.1 m its text holds.
  EXPECT_EQ(plain.legs[1].at(kPlanNorth), std::round(plain.legs[1].at(kPlanNorth) * 10) / 10);
}

// Runs a shell command and returns all it printed. A non-zero exit status prefixes "failed: ", so
// a run expected to print nothing fails the comparison.
std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose gives the command's exit status, which is 0 only on success.
    if (::pclose(p) != 0) out = "failed: " + out;
  }
  return out;
}

TEST(PlanFile, TheGpxRouteIsReadByXmllintAndGpsbabel) {
  // Without either tool the test is skipped rather than failed.
  if (!navHaveProgram("xmllint") || !navHaveProgram("gpsbabel"))
    NAV_SKIP_WITHOUT_TOOL("xmllint or gpsbabel is not installed (scripts/setup.sh test installs them)");
  ScratchDir dir;
  PlanDocument doc = read(testing::readFile(kSampleDir + "/Table1.txt"), PlanFormat::Table1);
  // The file is written in the scratch folder, removed when dir goes out of scope.
  testing::writeFile("plan.gpx", writePlan(doc, PlanFormat::Gpx));
  // xmllint --noout prints nothing for a well-formed file; 2>&1 brings its complaints into the
  // output compared.
  EXPECT_EQ(run("xmllint --noout plan.gpx 2>&1"), "");
  // -r makes gpsbabel read the GPX routes, and unicsv to "-" prints one comma-separated row per
  // route point after a header line.
  const std::string csv = run("gpsbabel -r -i gpx -f plan.gpx -o unicsv -F - 2>&1");
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  // The header names the columns; each row after it has the point number first, then latitude and
  // longitude.
  EXPECT_THAT(line, HasSubstr("Latitude"));
  int rows = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string x;
    while (std::getline(ss, x, ',')) f.push_back(x);
    ASSERT_GE(f.size(), 4u) << line;
    // Route points come in leg order, so row n is compared with leg n.
    const PlanLeg& leg = doc.legs[rows];
    double lat = kBaseLatitude, lon = kBaseLongitude;
    // The expected position is the base point moved by the leg's north and east metres, the same
    // way the document places waypoints.
    movePosition(lat, lon, leg.at(kPlanNorth), leg.at(kPlanEast));
    EXPECT_NEAR(std::stod(f[1]), lat, 1e-6) << line;
    EXPECT_NEAR(std::stod(f[2]), lon, 1e-6) << line;
    ++rows;
  }
  // All seven legs are points of the route, the three holds on one spot included.
  EXPECT_EQ(rows, 7);
}

TEST(PlanFile, FilesItCannotReadAreRefusedWithTheirLineAndReason) {
  // Twenty-one full legs: the reader stops at the 21st line, one past the limit of 20.
  std::string legs21;
  for (int i = 0; i < 21; ++i) legs21 += "1\t2\t3\t4\t5\t6\t7\t2\t0\t0\r\n";
  std::string waypoints21 = "QGC WPL 110\n";
  for (int i = 1; i <= 21; ++i) waypoints21 += std::to_string(i) + "\t0\t3\t16\t0\t5\t0\t0\t47\t-121\t10\t1\n";
  const std::string huge(kPlanFileCap + 1, ' ');
  struct Case {
    PlanFormat format;
    std::string bytes;
    int line;
    const char* reason;
  } cases[] = {
      {PlanFormat::Table1, "1 2 3\n", 1, "3 nombres : une étape en a au moins 8"},
      {PlanFormat::Table1, "1 2 3 4 5 6 7 2 0 0\n\n\n1 2 abc 4 5 6 7 8\n", 4, "nombre 3 : « abc » n'est pas un nombre"},
      {PlanFormat::Cheminspatial, "300,0 0 0 0 0 0 0 0\n", 1, "points"},
      {PlanFormat::Table1, legs21, 21, "plus de 20 étapes"},
      {PlanFormat::Table1, std::string(65, '1') + " 2 3 4 5 6 7 8\n", 1, "plus de 64 caractères"},
      {PlanFormat::Table1, huge, 0, "octets"},
      {PlanFormat::Waypoints, "QGC WPL 120\n", 1, "en-tête « QGC WPL 110 »"},
      {PlanFormat::Waypoints, "", 1, "fichier vide"},
      {PlanFormat::Waypoints, "QGC WPL 110\n0\t1\t0\t16\t0\t0\t0\t0\t47\t-121\t0\n", 2, "11 champs"},
      {PlanFormat::Waypoints, "QGC WPL 110\r\n\r\n1\t0\t3\t183\t0\t5\t0\t0\t47\t-121\t10\t1\r\n", 3, "commande 183"},
      {PlanFormat::Waypoints, "QGC WPL 110\n1\t0\t2\t178\t7\t5\t-1\t0\t0\t0\t0\t1\n", 2, "type de vitesse 7"},
      {PlanFormat::Waypoints, "QGC WPL 110\n1\t0\t2\t16\t0\t5\t0\t0\t47\t-121\t10\t1\n", 2, "repère 2"},
      {PlanFormat::Waypoints, "QGC WPL 110\n1\t0\t3\t16\t0\t5\t0\t0\t95\t-121\t10\t1\n", 2, "hors des bornes"},
      {PlanFormat::Waypoints, "QGC WPL 110\n1\t0\t3\t16\t0\t5\t0\t0\t4x7\t-121\t10\t1\n", 2, "champ 9"},
      {PlanFormat::Waypoints, waypoints21, 22, "plus de 20 étapes"},
      {PlanFormat::Gpx, "<gpx/>", 0, "ne s'en lit pas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    auto r = readPlan(c.bytes, c.format, "f.txt");
    const PlanReadError* e = std::get_if<PlanReadError>(&r);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->file, "f.txt");
    EXPECT_EQ(e->line, c.line);
    EXPECT_THAT(e->reason, HasSubstr(c.reason));
  }
  EXPECT_EQ((PlanReadError{"Table1.txt", 3, "x"}.message()), "Table1.txt, ligne 3 : x");
  EXPECT_EQ((PlanReadError{"Table1.txt", 0, "x"}.message()), "Table1.txt : x");
}

// Names are matched without regard to case. Only the exact file names Table1.txt and
// cheminspatial.txt are text plans; other .txt or .csv names give no format.
TEST(PlanFile, FormatsByName) {
  EXPECT_EQ(planFormatOf("dir/Table1.txt"), PlanFormat::Table1);
  EXPECT_EQ(planFormatOf("TABLE1.TXT"), PlanFormat::Table1);
  EXPECT_EQ(planFormatOf("/x/cheminspatial.txt"), PlanFormat::Cheminspatial);
  EXPECT_EQ(planFormatOf("mission.waypoints"), PlanFormat::Waypoints);
  EXPECT_EQ(planFormatOf("route.GPX"), PlanFormat::Gpx);
  EXPECT_EQ(planFormatOf("plan.txt"), std::nullopt);
  EXPECT_EQ(planFormatOf("Table1.csv"), std::nullopt);
  // From text alone, a decimal comma means Table1 and a decimal point means cheminspatial. The
  // comma after the Ctrl-Z byte in the second text is not counted.
  EXPECT_EQ(planFormatOfText("1 2,5 3\n"), PlanFormat::Table1);
  EXPECT_EQ(planFormatOfText("1 2.5 3\n\x1A,"), PlanFormat::Cheminspatial);
}

// Builds a document of full ten-number rows, each laid out with tabs and CR LF as the sample's
// lines are.
PlanDocument docOf(std::vector<std::array<double, 10>> rows) {
  PlanDocument doc;
  for (const auto& r : rows) {
    PlanLeg leg;
    leg.value = r;
    leg.layout.after.fill("\t");
    leg.layout.end = "\r\n";
    doc.legs.push_back(leg);
  }
  return doc;
}

// The legs the editor says will be flown are those the main window counts
// when it loads the same plan.
TEST(PlanFile, FlownLegsAreCountedAsTheMainWindowCountsThem) {
  using Row = std::array<double, 10>;
  // go flies 100 m north at 300 m with code 2; hold is a code 6 leg; zero is a row of zeros.
  const Row go = {100, 0, 300, 60, 40, 0, 400, 2, 0, 0}, hold = {0, 0, -20, 0, 40, 0, 0, 6, 0, 0}, zero{};
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int flown;
  } cases[] = {
      {"no leg", {}, 0},
      {"a hold ends the plan, counted", {go, go, hold, go}, 3},
      {"a row of zeros ends it, not counted", {go, zero, go}, 1},
      {"only the first eight rows are loaded", std::vector<Row>(12, go), 8},
      {"a hold first", {hold, go}, 1},
  };
  // Each case saves its plan in the scratch folder before a fresh form loads it.
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanDocument doc = docOf(c.rows);
    // The editor's count must equal the count of the main window after loading. With go, go, hold,
    // go that count is 3: the hold is counted and the leg after it is not.
    EXPECT_EQ(flownLegCount(doc), c.flown);
    // savePlan gives no message on success.
    ASSERT_FALSE(savePlan(doc, ".").has_value());
    TForm1 f;
    f.Button4Click();  // plan de vol en txt
    EXPECT_EQ(planLegCount(f), c.flown);
  }
}

// Each finding names its 0-based leg, or -1 for the whole plan, and a column, or 0 for none.
// Refused marks what cannot be kept; other findings are warnings.
TEST(PlanFile, ChecksRefuseWhatCannotBeKeptAndWarnOfWhatLooksWrong) {
  using Row = std::array<double, 10>;
  const Row good{0, 0, 300, 60, 40, 0, 150, 2, 0, 0};
  struct Expected {
    int leg, column;
    bool refused;
    const char* message;
  };
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<Expected> expected;
  } cases[] = {
      {"a sound plan", {good, {0, 0, 0, 0, 40, 0, 0, 6, 0, 0}}, {}},
      {"no leg", {}, {{-1, 0, false, "aucune étape"}}},
      {"a code outside 1-6, and not whole",
       {{0, 0, 300, 60, 40, 0, 150, 7, 0, 0}, {0, 0, 300, 60, 40, 0, 150, 2.5, 0, 0}},
       {{0, kPlanLegEnd, false, "étape 1 : code de fin 7 hors de 1 à 6"},
        {1, kPlanLegEnd, false, "étape 2 : code de fin 2,5 hors de 1 à 6"}}},
      {"no capture distance on legs that end on one, but on a heading",
       {{0, 0, 300, 60, 40, 0, 0, 1, 0, 0},
        {0, 0, 300, 60, 40, 0, -5, 3, 0, 0},
        {0, 0, 300, 60, 40, 0, 0, 4, 0, 0},
        {0, 0, 300, 60, 40, 0, 0, 5, 0, 0}},
       {{0, kPlanCapture, false, "étape 1 : distance de capture de 0 m"},
        {1, kPlanCapture, false, "étape 2 : distance de capture de -5 m"},
        {3, kPlanCapture, false, "étape 4 : distance de capture de 0 m"}}},
      {"below the ground", {{0, 0, -20, 0, 40, 0, 0, 6, 0, 0}}, {{0, kPlanAltitude, false, "étape 1 vise sous le sol"}}},
      {"after a hold: never flown, and only that is said",
       {good, {0, 0, 0, 0, 40, 0, 0, 6, 0, 0}, {0, 0, -20, 0, 40, 0, 0, 7, 0, 0}},
       {{2, 0, false, "étape 3 : après l'étape 2, qui ne finit jamais : jamais volée"}}},
      {"an all-zero leg ends the plan", {good, {}, good},
       {{1, 0, false, "étape 2 : tous ses nombres sont à 0 : le plan s'arrête avant elle"},
        {2, 0, false, "étape 3 : après l'étape 2, toute à 0, où le plan s'arrête : jamais volée"}}},
      {"a ninth leg", std::vector<Row>(9, good),
       {{8, 0, false, "étape 9 : « plan de vol en txt » ne charge que les 8 premières lignes"}}},
      {"21 legs and a value that is not finite", [&] {
         // Twenty-one rows make the plan-wide refusal appear alongside one about a single cell.
         std::vector<Row> r(21, good);
         // Rows are 0-based arrays while kPlanEast is a 1-based column, hence the -1; the finding
         // names column 2.
         r[3][kPlanEast - 1] = INFINITY;
         return r;
       }(),
       {{-1, 0, true, "21 étapes : un plan en a au plus 20"},
        {3, kPlanEast, true, "étape 4, colonne 2 : valeur non finie"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the capture case the third row, code 4 with a capture distance of 0, gets no finding, as
    // the case's name says.
    std::vector<PlanCheck> found = checkPlan(docOf(c.rows));
    // Only the findings this case is about (a long plan also has legs after the 8th).
    if (c.rows.size() > 9)
      std::erase_if(found, [](const PlanCheck& k) { return k.message.find("8 premières") != std::string::npos; });
    // Findings must come in the order listed: the plan-wide refusal before the one about leg 4.
    ASSERT_EQ(found.size(), c.expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].leg, c.expected[i].leg);
      EXPECT_EQ(found[i].column, c.expected[i].column);
      EXPECT_EQ(found[i].refused, c.expected[i].refused);
      EXPECT_THAT(found[i].message, HasSubstr(c.expected[i].message));
    }
  }
  // A cell's text is read with the plan's decimal separator: "12,5" is a number when the separator
  // is a comma, and "12.5" is not.
  EXPECT_EQ(refuseCell(kPlanAltitude, "12,5", ','), std::nullopt);
  // Code 9 is a number, so the cell takes it; checkPlan warns about it later.
  EXPECT_EQ(refuseCell(kPlanLegEnd, "9", '.'), std::nullopt);  // kept, with a warning
  EXPECT_THAT(refuseCell(kPlanAltitude, "12.5", ',').value_or(""), HasSubstr("« 12.5 » n'est pas un nombre"));
  EXPECT_THAT(refuseCell(kPlanNorth, "", '.').value_or(""), HasSubstr("n'est pas un nombre"));
  // Columns run 1 to 10, so 11 is refused.
  EXPECT_THAT(refuseCell(11, "1", '.').value_or(""), HasSubstr("colonne 11 inconnue"));
}

// The sample's lines, to build the bytes an edit should give.
const char* const kLine[] = {
    "0\t0\t300,0\t60,0\t47,0\t0\t150,0\t3\t0\t0\r\n",    "3000\t3000\t300,0\t60,0\t40,0\t0\t400,0\t2\t0\t0\r\n",
    "6000\t0\t300,0\t60,0\t40,0\t0\t400,0\t2\t0\t0\r\n", "0\t0\t300,0\t60,0\t40,0\t0\t300,0\t5\t0\t0\r\n",
    "0\t0\t-20,0\t0,0\t40,0\t0\t0,0\t6\t0\t0\r\n",
};

// Joins sample lines into the text of a whole file.
std::string lines(std::initializer_list<std::string> l) {
  std::string s;
  for (const std::string& x : l) s += x;
  return s;
}

TEST(PlanFile, EditsChangeTheDocumentAndTheFilesAsExpected) {
  const std::string sample = testing::readFile(kSampleDir + "/Table1.txt");
  const PlanDocument start = read(sample, PlanFormat::Table1);
  // The sample's seven lines are these five, with the hold line three times.
  ASSERT_EQ(writePlan(start, PlanFormat::Table1), lines({kLine[0], kLine[1], kLine[2], kLine[3], kLine[4], kLine[4], kLine[4]}));
  const std::string hold = kLine[4];
  using Edit = std::function<std::optional<std::string>(PlanDocument&)>;
  struct Case {
    const char* name;
    Edit edit;
    std::string table1;       // the Table1.txt it gives (the whole file)
    const char* refusal = nullptr;
  } cases[] = {
      {"drag a waypoint", [](PlanDocument& d) { return moveWaypoint(d, 1, 3500, 2500.25); },
       lines({kLine[0], "3500\t2500,25\t300,0\t60,0\t40,0\t0\t400,0\t2\t0\t0\r\n", kLine[2], kLine[3], hold, hold, hold})},
      {"set an altitude", [](PlanDocument& d) { return setAltitude(d, 2, 0.1 + 0.2); },
       lines({kLine[0], kLine[1], "6000\t0\t0,30000000000000004\t60,0\t40,0\t0\t400,0\t2\t0\t0\r\n", kLine[3], hold, hold,
              hold})},
      {"change a code", [](PlanDocument& d) { return setCellText(d, 0, kPlanLegEnd, "1", ','); },
       lines({"0\t0\t300,0\t60,0\t47,0\t0\t150,0\t1\t0\t0\r\n", kLine[1], kLine[2], kLine[3], hold, hold, hold})},
      {"the same value keeps its text", [](PlanDocument& d) { return setCellText(d, 0, kPlanAltitude, "300", ','); },
       sample},
      {"a bad value", [](PlanDocument& d) { return setCellText(d, 0, kPlanAltitude, "3OO", ','); }, sample,
       "« 3OO » n'est pas un nombre"},
      {"insert on the second leg", [](PlanDocument& d) { return insertLeg(d, 1, legToInsert(d, 1)); },
       lines({kLine[0], "1500\t1500\t300,0\t60,0\t40,0\t0\t400,0\t2\t0\t0\r\n", kLine[1], kLine[2], kLine[3], hold, hold,
              hold})},
      {"delete the first leg", [](PlanDocument& d) { return removeLeg(d, 0); },
       lines({kLine[1], kLine[2], kLine[3], hold, hold, hold})},
      {"move the first leg third", [](PlanDocument& d) { return moveLeg(d, 0, 2); },
       lines({kLine[1], kLine[2], kLine[0], kLine[3], hold, hold, hold})},
      {"move the fourth leg first", [](PlanDocument& d) { return moveLeg(d, 3, 0); },
       lines({kLine[3], kLine[0], kLine[1], kLine[2], hold, hold, hold})},
      {"delete a leg that is not there", [](PlanDocument& d) { return removeLeg(d, 7); }, sample, "pas d'étape 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each edit works on a copy, so no case sees another's changes.
    PlanDocument doc = start;
    const std::optional<std::string> refused = c.edit(doc);
    if (c.refusal)
      EXPECT_THAT(refused.value_or("accepted"), HasSubstr(c.refusal));
    else
      EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(writePlan(doc, PlanFormat::Table1), c.table1);
    // The cheminspatial.txt the document writes must be the one conversionOf makes from its
    // Table1.txt.
    EXPECT_EQ(writePlan(doc, PlanFormat::Cheminspatial), conversionOf(c.table1));
    // What the simulator loads from the written plan is the document.
    expectLoadedAsDocument(doc, conversionOf(c.table1));
    // Undone (the document as it was), the files are the sample's again.
    EXPECT_EQ(writePlan(start, PlanFormat::Table1), sample);
  }
  // A 21st leg is refused, the plan kept.
  PlanDocument full = start;
  while (full.legs.size() < 20) ASSERT_EQ(insertLeg(full, 7, legToInsert(full, 7)), std::nullopt);
  // The document is filled to 20 legs and saved as text, to compare after the refused insert.
  const std::string before = writePlan(full, PlanFormat::Table1);
  // A 21st leg is refused wherever it would go, here first, with a message, and the plan keeps its
  // 20 legs.
  EXPECT_THAT(insertLeg(full, 0, legToInsert(full, 0)).value_or(""), HasSubstr("une 21e est refusée"));
  EXPECT_EQ(writePlan(full, PlanFormat::Table1), before);
}

TEST(PlanFile, EditsOnShortLinesAndPlansFromPointFiles) {
  // A value set past the numbers a line holds writes the ones in between,
  // with the separator of the plan's first line.
  PlanDocument doc = read("1 2 3 4 5 6 7 2\n", PlanFormat::Cheminspatial);
  // The 10th column is set on a line of eight numbers. The 9th is written as 0, with the line's
  // own space as the separator.
  ASSERT_EQ(setValue(doc, 0, kPlanIgnoredSecond, 1.5), std::nullopt);
  EXPECT_EQ(writePlan(doc, PlanFormat::Cheminspatial), "1 2 3 4 5 6 7 2 0 1.5\n");
  // The same document writes a decimal comma for Table1 and a point for cheminspatial.
  EXPECT_EQ(writePlan(doc, PlanFormat::Table1), "1 2 3 4 5 6 7 2 0 1,5\n");
  // A leg added after a last line without a line end starts a line of its
  // own (LF: the file had no CR LF).
  doc = read("1.5 2 3 4 5 6 7 2 0 0", PlanFormat::Cheminspatial);
  // The read line had no line end, so it gets the file's LF before the new line, which ends with
  // an LF too.
  ASSERT_EQ(insertLeg(doc, 1, legToInsert(doc, 1)), std::nullopt);
  EXPECT_EQ(writePlan(doc, PlanFormat::Table1), "1,5 2 3 4 5 6 7 2 0 0\n1,5 2 3 4 5 6 7 2 0 0\n");
  // A first leg in an empty plan.
  doc = PlanDocument{};
  // An empty plan's first leg gets the default values with tabs and CR LF, and raises no finding.
  ASSERT_EQ(insertLeg(doc, 0, legToInsert(doc, 0)), std::nullopt);
  EXPECT_EQ(writePlan(doc, PlanFormat::Table1), "0\t0\t300\t60\t40\t0\t100\t2\t0\t0\r\n");
  EXPECT_TRUE(checkPlan(doc).empty());
}

TEST(PlanFile, SaveReplacesBothFilesAsConversionMakesThem) {
  ScratchDir dir;
  const std::string sample = testing::readFile(kSampleDir + "/Table1.txt");
  PlanDocument doc = read(sample, PlanFormat::Table1);
  // Leg index 2 is the third line, row 3 of the form's table.
  moveWaypoint(doc, 2, 6100.5, -10);
  // savePlan writes both Table1.txt and cheminspatial.txt into the given folder.
  EXPECT_EQ(savePlan(doc, "."), std::nullopt);
  const std::string table1 = testing::readFile("Table1.txt");
  EXPECT_EQ(table1, writePlan(doc, PlanFormat::Table1));
  // "conversion" makes the same cheminspatial.txt from it.
  std::filesystem::rename("cheminspatial.txt", "saved.txt");
  TForm1 form;
  // The form's "conversion" rebuilds cheminspatial.txt from the Table1.txt just saved; it must
  // equal the file savePlan wrote.
  form.Button5Click();
  EXPECT_EQ(testing::readFile("cheminspatial.txt"), testing::readFile("saved.txt"));
  // Loading the converted file puts the moved point in row 3, columns north and east.
  form.Button4Click();
  EXPECT_EQ(form.voyage[3][kPlanNorth], 6100.5);
  EXPECT_EQ(form.voyage[3][kPlanEast], -10);
  // A folder that is not there: said, nothing written.
  EXPECT_THAT(savePlan(doc, "missing").value_or(""), HasSubstr("Table1.txt non écrit"));
}

// The exit status of convertPlan and all it printed to its error stream.
struct Converted {
  int status;
  std::string err;
};

// Runs convertPlan with its messages caught in memory, so the test can compare them as text.
Converted convert(const std::string& in, const std::string& out) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  const int status = convertPlan(in, out, err);
  // open_memstream sets text and size only once the stream is flushed or closed, so it is closed
  // before they are read, and the buffer is freed after copying.
  std::fclose(err);
  Converted c{status, std::string(text, size)};
  std::free(text);
  return c;
}

TEST(PlanFile, ConvertPlanBetweenTheFormats) {
  ScratchDir dir;
  const std::string sample = testing::readFile(kSampleDir + "/Table1.txt");
  testing::writeFile("Table1.txt", sample);
  {
    SCOPED_TRACE("Table1.txt to cheminspatial.txt, with the plan's warnings");
    const Converted c = convert("Table1.txt", "out/cheminspatial.txt");
    // The output folder does not exist yet, so the write fails with status 1.
    EXPECT_EQ(c.status, 1);  // no folder "out"
    std::filesystem::create_directory("out");
    const Converted d = convert("Table1.txt", "out/cheminspatial.txt");
    EXPECT_EQ(d.status, 0);
    EXPECT_THAT(d.err, HasSubstr("warning: Table1.txt : étape 5 vise sous le sol"));
    EXPECT_EQ(testing::readFile("out/cheminspatial.txt"), conversionOf(sample));
  }
  {
    SCOPED_TRACE("to waypoints and back, then another .txt");
    EXPECT_EQ(convert("Table1.txt", "m.waypoints").status, 0);
    EXPECT_EQ(convert("m.waypoints", "Table1.txt").status, 0);
    const Converted gpx = convert("Table1.txt", "plan.gpx");
    EXPECT_EQ(gpx.status, 0);
    // GPX output gives a warning, since a route keeps only the waypoints.
    EXPECT_THAT(gpx.err, HasSubstr("warning: plan.gpx : une route GPX ne garde que les points de passage"));
    testing::writeFile("mine.txt", "1 2 3 4 5 6 7 2\n");
    // mine.txt is no name the converter knows, so its format comes from its text. The decimal
    // point here is written unchanged as cheminspatial.txt.
    EXPECT_EQ(convert("mine.txt", "cheminspatial.txt").status, 0);
    EXPECT_EQ(testing::readFile("cheminspatial.txt"), "1 2 3 4 5 6 7 2\n");
    testing::writeFile("mine.txt", "1,5 2 3 4 5 6 7 2\n");
    // With a decimal comma the same file reads as Table1, and cheminspatial.txt gets "1.5".
    EXPECT_EQ(convert("mine.txt", "cheminspatial.txt").status, 0);
    EXPECT_EQ(testing::readFile("cheminspatial.txt"), "1.5 2 3 4 5 6 7 2\n");
  }
  {
    SCOPED_TRACE("errors");
    testing::writeFile("bad.txt", "1 2 3 4 5 6 7 2\n1 2 x 4 5 6 7 2\n");
    const Converted bad = convert("bad.txt", "Table1.txt");
    EXPECT_EQ(bad.status, 1);
    // A read error prints "error: " and the error's message, then ends with status 1.
    EXPECT_EQ(bad.err, "error: bad.txt, ligne 2 : nombre 3 : « x » n'est pas un nombre\n");
    EXPECT_EQ(convert("missing.waypoints", "Table1.txt").err, "error: missing.waypoints : introuvable\n");
    // GPX input, an unknown extension and a .txt name other than the two plan files give status 2.
    EXPECT_EQ(convert("plan.gpx", "Table1.txt").status, 2);
    EXPECT_EQ(convert("Table1.txt", "plan.csv").status, 2);
    EXPECT_EQ(convert("Table1.txt", "other.txt").status, 2);
  }
}

}  // namespace
}  // namespace navsim
