// One campaign case flown as batch mode flies it: how it ended, the state
// then, what it keeps in its folder; its summary row read back and the
// campaign's figures.

#include "navsim/campaign/campaigncase.h"

#include <gtest/gtest.h>

#include <filesystem>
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
  CaseResult result;
  std::string row;
  std::set<std::string> files;
};

FlownCase fly(const std::string& extra, std::array<std::string, 8> conditions = {"0", "0", "0", "0", "0", "0",
                                                                                  "3000", "60"},
              const std::string& plan = "Table1.txt", const std::string& cursor = "") {
  ScratchDir dir;
  // Top-level keys go first, tables last.
  const size_t table = extra.find('[');
  const std::string top = extra.substr(0, table), tables = table == std::string::npos ? "" : extra.substr(table);
  const Campaign c = parse(top + kBase + "[grid]\nheading = [0]\n" + tables);
  const Case k{1, plan, cursor, conditions};
  NullBoard board;
  FlownCase out;
  out.result = flyCase(c, k, (dir.path() / "case").string(), board);
  out.row = testing::readFile("row.csv");
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "case"))
    out.files.insert(e.path().filename().string());
  return out;
}

TEST(CampaignCase, EachEndIsReportedWithTheStateThen) {
  {
    SCOPED_TRACE("time limit in the air");
    const FlownCase f = fly("time_limit = 60\n");
    EXPECT_EQ(f.result.outcome, Outcome::TimeLimit);
    EXPECT_GE(f.result.tEnd, 60);
    EXPECT_LT(f.result.tEnd, 60.2);
    EXPECT_EQ(f.result.state, EndState::Air);
    EXPECT_EQ(f.result.lastLeg, 2);  // the first leg ends at 150 m, at about 26 s
    ASSERT_EQ(f.result.legTimes.size(), 2u);
    EXPECT_NEAR(f.result.legTimes[1].second, 26, 1);
    EXPECT_FALSE(f.result.touchdownSpeed);
    // Only the row: no engine file, log or console.
    EXPECT_EQ(f.files, std::set<std::string>{"row.csv"});
  }
  {
    SCOPED_TRACE("cursor stop after landing");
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
    const FlownCase f = fly("[end]\non_ground_for = 30\n");
    EXPECT_EQ(f.result.outcome, Outcome::EndCondition);
    EXPECT_GT(f.result.tEnd, 1083);
    EXPECT_LT(f.result.tEnd, 1200);
    EXPECT_EQ(f.result.state, EndState::Ground);
  }
  {
    SCOPED_TRACE("vertical speed above the total speed: the set-up faults");
    const FlownCase f = fly("", {"0", "0", "0", "0", "0", "50", "3000", "60"});
    EXPECT_EQ(f.result.outcome, Outcome::Invalid);
    EXPECT_FALSE(f.result.message.empty());
    EXPECT_NE(f.row.find(",invalid,"), std::string::npos);
    EXPECT_EQ(f.row.substr(f.row.size() - 8), "invalid\n");
  }
  {
    SCOPED_TRACE("a plan that is not there");
    const FlownCase f = fly("", {"0", "0", "0", "0", "0", "0", "3000", "60"}, "nothere.txt");
    EXPECT_EQ(f.result.outcome, Outcome::Invalid);
    EXPECT_EQ(f.result.message, "cannot read the plan file 'nothere.txt'");
  }
  {
    SCOPED_TRACE("a text that is not a number");
    const FlownCase f = fly("", {"0", "0", "0", "0", "abc", "0", "3000", "60"});
    EXPECT_EQ(f.result.outcome, Outcome::Invalid);
  }
}

TEST(CampaignCase, KeptOutputsAreInTheCaseFolder) {
  const FlownCase f = fly("time_limit = 61\n[keep]\noutputs = [\"telemetry\", \"engines\", \"log\", \"console\"]\n");
  for (const char* name : {"row.csv", "telemetry.csv", "mot1.txt", "mot8.txt", "carte.txt", "trajectoire.txt",
                           "console.txt", "Table1.txt", "cheminspatial.txt"})
    EXPECT_TRUE(f.files.count(name)) << name;
}

TEST(CampaignSummary, RowsReadBackAndGiveTheFigures) {
  const Campaign c = parse(kBase + "[grid]\nheading = [0]\n[gate]\nmax_base_distance = 250\npass_share = 0.5\n");
  const Case k{1, "Table1.txt", "", {"0", "0", "0", "0", "0", "0", "3000", "60"}};
  CaseResult landed;
  landed.started = true;
  landed.outcome = Outcome::EndCondition;
  landed.state = EndState::Ground;
  landed.baseDistance = 100;
  landed.legTimes = {{1, 0}, {2, 26.2}};
  CaseResult far = landed;
  far.baseDistance = 400;
  std::string text = summaryHeader() + summaryRow(c, k, landed) + summaryRow(c, k, far) +
                     missingRow(c, k, Outcome::Crash, "exit status 134: a, \"b\"\nc") +
                     missingRow(c, k, Outcome::Invalid, "");
  const std::vector<SummaryRow> rows = readSummary(text);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["leg_times"], "1:0 2:26.2");
  EXPECT_EQ(rows[0]["result"], "pass");
  EXPECT_EQ(rows[1]["result"], "fail");
  EXPECT_EQ(rows[2]["message"], "exit status 134: a, \"b\" | c");
  EXPECT_EQ(rows[2]["result"], "fail");
  EXPECT_EQ(rows[3]["result"], "invalid");
  EXPECT_EQ(*rows[1].number("base_distance_m"), 400);
  EXPECT_FALSE(rows[2].number("base_distance_m"));

  const CampaignTotals t = totalsOf(rows, c.gate);
  EXPECT_EQ(t.passed, 1);
  EXPECT_EQ(t.failed, 2);
  EXPECT_EQ(t.invalid, 1);
  EXPECT_NEAR(t.passRate, 1.0 / 3, 1e-12);
  EXPECT_FALSE(t.gatePassed);
  EXPECT_NE(summaryParagraph(rows, t, c.gate).find("4 cases: 1 passed, 2 failed, 1 invalid"), std::string::npos);

  EXPECT_EQ(percentile({3, 1, 2}, 50), 2);
  EXPECT_EQ(percentile({0, 10}, 95), 9.5);
}

}  // namespace
}  // namespace navsim
