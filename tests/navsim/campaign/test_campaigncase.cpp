// One campaign case flown as batch mode flies it: how it ended, the state
// then, what it keeps in its folder; its summary row read back and the
// campaign's figures.

#include "navsim/campaign/campaigncase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fakehost.h"
#include "navsim/core/board.h"
#include "navsim/campaign/campaign.h"
#include "navsim/campaign/campaignsummary.h"
#include "campaignfixture.h"

namespace navsim {
namespace {

using testing::ScratchDir;

using testing::kBase;
using testing::kSample;
using testing::parse;

// A case of the sample flight in a temporary folder.
struct FlownCase {
  // How flyCase says the case ended, and the state at that time.
  CaseResult result;
  // The case's summary row as flyCase wrote it to row.csv, with no header. Tests put
  // summaryHeader() in front before reading it back.
  std::string row;
  // Names of the entries at the top level of the case folder after the flight.
  std::set<std::string> files;
};

// The default conditions are all zero apart from oxidiser 3000 and fuel 60. Each call flies case 1
// into a "case" folder that belongs to this call alone.
FlownCase fly(const std::string& extra, std::array<std::string, 8> conditions = {"0", "0", "0", "0", "0", "0",
                                                                                  "3000", "60"},
              const std::string& plan = "Table1.txt", const std::string& cursor = "") {
  ScratchDir dir;
  // Top-level keys go first, tables last.
  const size_t table = extra.find('[');
  // With no '[' in extra, find gives npos. substr(0, npos) then keeps all of extra as top-level
  // text, and tables stays empty. So "time_limit = 60\n" is all top, and "[end]\non_ground_for =
  // 30\n" is all tables.
  const std::string top = extra.substr(0, table), tables = table == std::string::npos ? "" : extra.substr(table);
  // The single grid heading only makes the campaign valid. The flown conditions are the ones put
  // into k.
  const Campaign c = parse(top + kBase + "[grid]\nheading = [0]\n" + tables);
  const Case k{1, plan, cursor, conditions};
  NullBoard board;
  FlownCase out;
  // The flight goes to a NullBoard. The case folder's path is given as a string.
  out.result = flyCase(c, k, (dir.path() / "case").string(), board);
  out.row = testing::readFile("row.csv");
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "case"))
    out.files.insert(e.path().filename().string());
  return out;
}

TEST(CampaignCase, EachEndIsReportedWithTheStateThen) {
  {
    SCOPED_TRACE("time limit in the air");
    // The 60 s limit falls while the flight is still in the air. tEnd must be no earlier than the
    // limit and less than 0.2 s past it.
    const FlownCase f = fly("time_limit = 60\n");
    EXPECT_EQ(f.result.outcome, Outcome::TimeLimit);
    EXPECT_GE(f.result.tEnd, 60);
    EXPECT_LT(f.result.tEnd, 60.2);
    EXPECT_EQ(f.result.state, EndState::Air);
    EXPECT_EQ(f.result.lastLeg, 2);  // the first leg ends at 150 m, at about 26 s
    ASSERT_EQ(f.result.legTimes.size(), 2u);
    // legTimes pairs a leg number with the time that leg began, so leg 2 begins at about 26 s.
    EXPECT_NEAR(f.result.legTimes[1].second, 26, 1);
    EXPECT_FALSE(f.result.touchdownSpeed);
    // Only the row: no engine file, log or console.
    EXPECT_EQ(f.files, std::set<std::string>{"row.csv"});
  }
  {
    SCOPED_TRACE("cursor stop after landing");
    // The cursor file stops this flight at 1200.2 s, after landing near the base. Oxidiser is down
    // from 3000 to about 2490, and a touchdown speed is recorded.
    const FlownCase f = fly("", {"0", "0", "0", "0", "0", "0", "3000", "60"}, "Table1.txt", "curseur.txt");
    EXPECT_EQ(f.result.outcome, Outcome::CursorStop);
    EXPECT_NEAR(f.result.tEnd, 1200.2, 1e-6);
    EXPECT_EQ(f.result.state, EndState::Ground);
    EXPECT_LT(f.result.baseDistance, 250);
    EXPECT_LT(f.result.altMax, 380);
    EXPECT_NEAR(f.result.oxidiser, 2490, 10);
    ASSERT_TRUE(f.result.touchdownSpeed);
    EXPECT_LT(*f.result.touchdownSpeed, 0);
    EXPECT_EQ(f.result.legTimes.size(), 5u);
  }
  {
    SCOPED_TRACE("on the ground for 30 s");
    // Thirty seconds on the ground end the flight between 1083 and 1200 s. That is before the
    // 1200.2 s at which the cursor stops the case above.
    const FlownCase f = fly("[end]\non_ground_for = 30\n");
    EXPECT_EQ(f.result.outcome, Outcome::EndCondition);
    EXPECT_GT(f.result.tEnd, 1083);
    EXPECT_LT(f.result.tEnd, 1200);
    EXPECT_EQ(f.result.state, EndState::Ground);
  }
  {
    SCOPED_TRACE("vertical speed above the total speed: the set-up faults");
    // vspeed 50 with speed 0 makes the vertical part larger than the total. The case is invalid,
    // carries a message, and still writes a row that reads back.
    const FlownCase f = fly("", {"0", "0", "0", "0", "0", "50", "3000", "60"});
    EXPECT_EQ(f.result.outcome, Outcome::Invalid);
    EXPECT_FALSE(f.result.message.empty());
    const std::vector<SummaryRow> rows = readSummary(summaryHeader() + f.row);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["outcome"], "invalid");
    EXPECT_EQ(rows[0]["result"], "invalid");
    // rfind from position 0 tests for a prefix: the reason must begin with "invalid: ".
    EXPECT_EQ(rows[0]["reason"].rfind("invalid: ", 0), 0u) << rows[0]["reason"];
  }
  {
    SCOPED_TRACE("a plan that is not there");
    // A missing plan is named in the message exactly as it was given.
    const FlownCase f = fly("", {"0", "0", "0", "0", "0", "0", "3000", "60"}, "nothere.txt");
    EXPECT_EQ(f.result.outcome, Outcome::Invalid);
    EXPECT_EQ(f.result.message, "cannot read the plan file 'nothere.txt'");
  }
  // A plan file without a leg (empty, words, a system file) flies nowhere:
  // its case is invalid and ends at once, and cannot pass the gate.
  for (const char* text : {"", "bonjour tout le monde\nceci n'est pas un plan\n",
                           "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"}) {
    SCOPED_TRACE(std::string("a plan without legs: ") + text);
    // Each text is written to a plan file under the system temp folder and flown by its full path.
    // The file is removed right after the flight.
    const std::string plan = (std::filesystem::temp_directory_path() / "navsim-noleg-plan.txt").string();
    std::ofstream(plan, std::ios::binary) << text;
    const FlownCase f = fly("", {"0", "0", "0", "0", "0", "0", "3000", "60"}, plan);
    std::filesystem::remove(plan);
    EXPECT_EQ(f.result.outcome, Outcome::Invalid);
    EXPECT_EQ(f.result.message, "the plan file '" + plan + "' has no legs");
    // The flight ends within its first 0.2 s.
    EXPECT_LE(f.result.tEnd, 0.2);
  }
  {
    SCOPED_TRACE("a text that is not a number");
    // "abc" as the heading is not a number, so this case is invalid as well.
    const FlownCase f = fly("", {"0", "0", "0", "0", "abc", "0", "3000", "60"});
    EXPECT_EQ(f.result.outcome, Outcome::Invalid);
  }
}

// A limit just past 60 s, with four outputs kept. Only the presence of each named file is checked,
// so other files in the folder do not fail the test.
TEST(CampaignCase, KeptOutputsAreInTheCaseFolder) {
  const FlownCase f = fly("time_limit = 61\n[keep]\noutputs = [\"telemetry\", \"engines\", \"log\", \"console\"]\n");
  for (const char* name : {"row.csv", "telemetry.csv", "mot1.txt", "mot8.txt", "carte.txt", "trajectoire.txt",
                           "console.txt", "Table1.txt", "cheminspatial.txt"})
    EXPECT_TRUE(f.files.count(name)) << name;
}

// Each number at the precision it has, never a binary sum's 17 digits; each
// missed criterion named with its value and bound.
TEST(CampaignSummary, NumbersAtTheirPrecisionAndTheCriteriaMissed) {
  // All seven criteria are set, and every value in r below misses its bound. The reason must name
  // all seven, joined by "; ".
  const Campaign c = parse(kBase +
                           "[grid]\nheading = [0]\n[gate]\non_ground = true\nmax_base_distance = 250\n"
                           "max_waypoint_distance = 50\nmin_oxidiser = 100\nmin_fuel = 5\nmax_altitude = 300\n"
                           "max_touchdown_speed = 10\n");
  const Case k{1, "Table1.txt", "", {"0", "0", "0", "0", "0", "0", "3000", "60"}};
  CaseResult r;
  r.started = true;
  r.outcome = Outcome::TimeLimit;
  r.state = EndState::Water;
  // Binary noise such as 1315.800000000162 must print at its column's precision. That is one
  // decimal for times, two for metres and km/h, and three for kilograms.
  r.tEnd = 1315.800000000162;
  r.legTimes = {{1, 0}, {2, 26.199999999999996}};
  // A tiny negative minimum must print as "0.00", with no minus sign.
  r.altMin = -0.0000001;
  r.altMax = 378.123456;
  r.speedMax = 155.5555;
  r.oxidiser = 12.3456789;
  r.fuel = 0;
  r.baseDistance = 2018.3456;
  r.waypointDistance = 60.006;
  // The column keeps the sign (-12.35), but the reason compares the size against the bound (12.35
  // > 10).
  r.touchdownSpeed = -12.345;
  const std::vector<SummaryRow> rows = readSummary(summaryHeader() + summaryRow(c, k, r));
  ASSERT_EQ(rows.size(), 1u);
  const std::pair<const char*, const char*> expected[] = {
      {"t_end_s", "1315.8"},        {"leg_times", "1:0.0 2:26.2"},     {"altitude_min_m", "0.00"},
      {"altitude_max_m", "378.12"}, {"speed_max_kmh", "155.56"},       {"oxidiser_kg", "12.346"},
      {"fuel_kg", "0.000"},         {"base_distance_m", "2018.35"},    {"waypoint_distance_m", "60.01"},
      {"touchdown_vz_kmh", "-12.35"}, {"result", "fail"},
      {"reason",
       "on_ground true: ended in the water; max_base_distance 2018.35 > 250; max_waypoint_distance 60.01 > 50; "
       "min_oxidiser 12.346 < 100; min_fuel 0.000 < 5; max_altitude 378.12 > 300; max_touchdown_speed 12.35 > 10"},
  };
  for (const auto& [column, text] : expected) EXPECT_EQ(rows[0][column], text) << column;
}

TEST(CampaignSummary, RowsReadBackAndGiveTheFigures) {
  // The gate has a single criterion, a base distance of at most 250 m, and needs half the counted
  // cases to pass.
  const Campaign c = parse(kBase + "[grid]\nheading = [0]\n[gate]\nmax_base_distance = 250\npass_share = 0.5\n");
  const Case k{1, "Table1.txt", "", {"0", "0", "0", "0", "0", "0", "3000", "60"}};
  CaseResult landed;
  landed.started = true;
  landed.outcome = Outcome::EndCondition;
  landed.state = EndState::Ground;
  landed.baseDistance = 100;
  landed.legTimes = {{1, 0}, {2, 26.2}};
  // far is landed at 400 m from the base, so it misses only max_base_distance.
  CaseResult far = landed;
  far.baseDistance = 400;
  // missingRow writes a row with no flight figures. The crash message's comma and quotes survive
  // the CSV round trip, and its newline reads back as " | ".
  std::string text = summaryHeader() + summaryRow(c, k, landed) + summaryRow(c, k, far) +
                     missingRow(c, k, Outcome::Crash, "exit status 134: a, \"b\"\nc") +
                     missingRow(c, k, Outcome::Invalid, "");
  const std::vector<SummaryRow> rows = readSummary(text);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["leg_times"], "1:0.0 2:26.2");
  EXPECT_EQ(rows[0]["result"], "pass");
  EXPECT_EQ(rows[1]["result"], "fail");
  EXPECT_EQ(rows[2]["message"], "exit status 134: a, \"b\" | c");
  EXPECT_EQ(rows[2]["result"], "fail");
  EXPECT_EQ(rows[3]["result"], "invalid");
  // number() gives an empty optional where a row has no figure, as for the crash row.
  EXPECT_EQ(*rows[1].number("base_distance_m"), 400);
  EXPECT_FALSE(rows[2].number("base_distance_m"));

  EXPECT_EQ(rows[0]["reason"], "");
  EXPECT_EQ(rows[1]["reason"], "max_base_distance 400.00 > 250");
  EXPECT_EQ(rows[2]["reason"].rfind("crash", 0), 0u);
  EXPECT_EQ(rows[3]["reason"].rfind("invalid", 0), 0u);

  // passRate is passed over passed plus failed, 1 / (1 + 2) = 1/3, leaving the invalid case out.
  // That is below the 0.5 share, so the gate fails.
  const CampaignTotals t = totalsOf(rows, c.gate);
  EXPECT_EQ(t.passed, 1);
  EXPECT_EQ(t.failed, 2);
  EXPECT_EQ(t.invalid, 1);
  EXPECT_NEAR(t.passRate, 1.0 / 3, 1e-12);
  EXPECT_FALSE(t.gatePassed);
  EXPECT_NE(summaryParagraph(rows, t, c.gate).find("4 cases: 1 passed, 2 failed, 1 invalid"), std::string::npos);

  // A case the campaign's interruption left unflown has no verdict.
  const std::vector<SummaryRow> more =
      readSummary(text + missingRow(c, k, Outcome::NotFlown, "not flown: the campaign was interrupted"));
  ASSERT_EQ(more.size(), 5u);
  EXPECT_EQ(more[4]["result"], "not_flown");
  EXPECT_EQ(more[4]["reason"], "not flown");
  // The not-flown case is counted apart: failed stays at 2, and the French rate below is still
  // 33,3 %.
  const CampaignTotals u = totalsOf(more, c.gate);
  EXPECT_EQ(u.notFlown, 1);
  EXPECT_EQ(u.failed, 2);
  EXPECT_NE(summaryParagraph(more, u, c.gate).find("5 cases: 1 passed, 2 failed, 1 invalid, 1 not flown"),
            std::string::npos);
  // The report's picture says it in French, with a decimal comma.
  const std::string french = summaryParagraph(more, u, c.gate, kSummaryFrench);
  for (const char* part : {"5 cas : 1 réussi, 2 échoués, 1 invalide, 1 non volé (", "). Taux de réussite 33,3 %, seuil ",
                           " : la campagne échoue.", " distance à la base (m) : 5 % "})
    EXPECT_NE(french.find(part), std::string::npos) << part << " in " << french;

  // percentile orders its values, so {3, 1, 2} gives 2 at 50. It interpolates between neighbours:
  // at 95 over {0, 10}, 0 + 0.95 * 10 = 9.5.
  EXPECT_EQ(percentile({3, 1, 2}, 50), 2);
  EXPECT_EQ(percentile({0, 10}, 95), 9.5);
}

}  // namespace
}  // namespace navsim
