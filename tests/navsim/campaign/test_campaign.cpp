// The campaign file: its mistakes (line, field, what was expected), the
// expansion into cases and the seeded draws.

#include "navsim/campaign/campaign.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "campaignfixture.h"


namespace navsim {
namespace {

using testing::kBase;
using testing::kSample;
using testing::parse;

// A campaign text that parseCampaign must reject, with the exact error it must give; an error
// ending in '*' is compared only on the part before the star, because the TOML parser's own reason
// follows there.
struct BadFile {
  std::string text;
  std::string error;  // "LINE: FIELD: expected"
};

TEST(CampaignFile, EachMistakeNamesItsLineFieldAndWhatWasExpected) {
  const std::vector<BadFile> table = {
      {"", "1: plans: a list of plan files (Table1.txt format)"},
      {"plans = [\"a\"]\n", "1: grid: a [grid] or a [random] table (or both)"},
      {"plans = \"a\"\n[grid]\nheading = [0]\n", "1: plans: a list"},
      {"plans = [\"\"]\n", "1: plans: a file name"},
      {"seed = -1\n" + kBase, "1: seed: a whole number not below 0"},
      {"time_limit = 20000\n" + kBase, "1: time_limit: seconds above 0, at most 10800"},
      {"colour = 3\n" + kBase,
       "1: colour: one of seed, time_limit, case_timeout, plans, cursors, end, initial, grid, random, keep, gate, report"},
      {kBase + "[grid]\naltitud = [1]\n",
       "12: grid.altitud: one of altitude, north, east, speed, heading, vspeed, oxidiser, fuel"},
      {kBase + "[grid]\nheading = [0, \"90\"]\n", "12: grid.heading: a number"},
      {kBase + "[grid]\nheading = []\n", "12: grid.heading: at least one value"},
      {kBase + "[grid]\nheading = { from = 0, to = 90 }\n", "12: grid.heading.step: a number"},
      {kBase + "[grid]\nheading = { from = 0, to = 90, step = 0 }\n", "12: grid.heading.step: a number above 0"},
      {kBase + "[grid]\nheading = { from = 90, to = 0, step = 10 }\n", "12: grid.heading.to: a number not below from"},
      {kBase + "[grid]\nheading = { from = 0, to = 1e9, step = 1e-3 }\n", "12: grid.heading: at most 1000000 values"},
      {kBase + "[random]\neast = { uniform = [0, 1] }\n", "11: random.count: a whole number of draws from 1 to 1000000"},
      {kBase + "[random]\ncount = 2\neast = { uniform = [1, 0] }\n", "13: random.east.uniform: LOW below HIGH"},
      {kBase + "[random]\ncount = 2\neast = { uniform = [0, 1], normal = [0, 1] }\n",
       "13: random.east: either uniform = [LOW, HIGH] or normal = [MEAN, SD]"},
      {kBase + "[random]\ncount = 2\neast = { normal = [0, 1], min = 10 }\n",
       "13: random.east: min and max around the mean, within 6 standard deviations"},
      {kBase + "[random]\ncount = 2\n", "11: random: at least one condition to draw"},
      // The cap on cases names the plans, whose count multiplies the rest.
      {"seed = 1\n\nplans = [\"a\", \"b\"]\ncursors = [\"\", \"c\"]\n[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\n"
       "heading = 0\nvspeed = 0\noxidiser = 3000\nfuel = 60\n[random]\ncount = 300000\neast = { uniform = [0, 1] }\n",
       "3: plans: at most 1000000 cases in all"},
      {"plans = [\"a\"]\n[initial]\naltitude = 0\n[grid]\nheading = [0]\n",
       "2: initial.north: a number (the condition is not set by every case's grid or draw)"},
      {kBase + "[grid]\nheading = [0]\n[keep]\noutputs = [\"video\"]\n",
       "14: keep.outputs: telemetry, track, plot, engines, log or console"},
      {kBase + "[grid]\nheading = [0]\n[gate]\npass_share = 1.5\n", "14: gate.pass_share: a share from 0 to 1"},
      {kBase + "[grid]\nheading = [0]\n[gate]\non_ground = 1\n", "14: gate.on_ground: true or false"},
      {kBase + "[grid]\nheading = [0]\n[end]\non_ground_for = -1\n", "14: end.on_ground_for: seconds not below 0"},
      {kBase + "[grid]\nheading = [0]\n[report]\naxes = [\"heading\"]\n", "14: report.axes: two condition names"},
      // The TOML itself: the parser's line and reason.
      {"plans = [\"a\"\n", "1: *"},
      {"plans = [\"a\"]\nplans = [\"b\"]\n", "2: *"},
  };
  // SCOPED_TRACE adds the campaign text to any failure, so the failing row can be told apart from
  // the others in the table.
  for (const BadFile& b : table) {
    SCOPED_TRACE(b.text);
    std::string error;
    EXPECT_FALSE(parseCampaign(b.text, "bad.toml", error));
    // For a pattern such as "1: *", size() - 1 keeps "1: ", so only the line number and its colon
    // are checked.
    if (b.error.back() == '*')
      EXPECT_EQ(error.substr(0, b.error.size() - 1), b.error.substr(0, b.error.size() - 1)) << error;
    else
      EXPECT_EQ(error, b.error);
  }
}

// The path that cannot be read is quoted in the error. Passing a folder must also fail, though its
// wording is not checked.
TEST(CampaignFile, AFileThatCannotBeReadIsNamed) {
  std::string error;
  EXPECT_FALSE(loadCampaign("/nonexistent/campaign.toml", error));
  EXPECT_EQ(error, "cannot read the campaign file '/nonexistent/campaign.toml'");
  EXPECT_FALSE(loadCampaign(kSample, error));  // a folder
}

// Each plan and cursor pair gets 4 headings × 2 oxidiser values = 8 grid points plus 1 draw, so 9
// cases. With 2 cursors and 2 plans that gives (4*2 + 1) * 2 * 2 = 36 cases.
TEST(CampaignCases, GridPointsThenDrawsForEachPlanAndCursor) {
  const Campaign c = parse(
      "plans = [\"p1\", \"p2\"]\ncursors = [\"\", \"c\"]\n"
      "[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nheading = 0\nvspeed = 0\noxidiser = 3000\nfuel = 60\n"
      "[grid]\nheading = { from = 0, to = 0.3, step = 0.1 }\noxidiser = [2500, 3000]\n"
      "[random]\ncount = 1\neast = { uniform = [-300, 300] }\n");
  const std::vector<Case> cases = expandCases(c);
  ASSERT_EQ(cases.size(), (4u * 2 + 1) * 2 * 2);
  // caseCount must give the same total as a full expansion.
  EXPECT_EQ(caseCount(c), cases.size());
  // The last grid condition varies fastest; the range keeps its decimal steps.
  const std::vector<std::pair<std::string, std::string>> first = {
      {"0", "2500"}, {"0", "3000"}, {"0.1", "2500"}, {"0.1", "3000"}, {"0.2", "2500"},
      {"0.2", "3000"}, {"0.30000000000000004", "2500"}, {"0.30000000000000004", "3000"}};
  // Indexes 2, 4 and 6 of conditions are east, heading and oxidiser. This follows the order
  // altitude, north, east, speed, heading, vspeed, oxidiser, fuel named in the grid error above.
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(cases[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(cases[i].conditions[4], first[i].first);
    EXPECT_EQ(cases[i].conditions[6], first[i].second);
    EXPECT_EQ(cases[i].conditions[2], "0");
  }
  EXPECT_EQ(cases[8].conditions[4], "0");  // the draw keeps the base heading
  // Case 8, the one draw, moves only east, which is drawn from [-300, 300]. The grid points all
  // keep east at 0.
  EXPECT_NE(cases[8].conditions[2], "0");
  // Blocks of nine: p1 with no cursor is cases 0-8, p1 with cursor c is 9-17, and p2 starts at 18.
  // The empty cursor joins to the plan name alone.
  EXPECT_EQ(cases[0].plan + cases[0].cursor, "p1");
  EXPECT_EQ(cases[9].plan + cases[9].cursor, "p1c");
  EXPECT_EQ(cases[18].plan + cases[18].cursor, "p2");
  EXPECT_EQ(cases[8].conditions, cases[17].conditions);  // the same draw for every plan and cursor
}

// A case computed from its number alone is the one the whole expansion gives.
TEST(CampaignCases, ACaseFromItsNumberIsTheExpandedOne) {
  // Every condition is given here, so the third campaign stays valid. That campaign varies only
  // heading, oxidiser, speed and east.
  const std::string initial =
      "[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nheading = 0\nvspeed = 0\noxidiser = 3000\nfuel = 60\n";
  // Grid only, draws only with a seed, and both together. The last one has (4*2*3 + 3) * 3 * 2 =
  // 162 cases.
  const std::string campaigns[] = {
      kBase + "[grid]\nheading = [0, 90, 180]\n",
      "seed = 5\n" + kBase + "[random]\ncount = 7\neast = { uniform = [-300, 300] }\n",
      "plans = [\"p1\", \"p2\", \"p3\"]\ncursors = [\"\", \"c\"]\n" + initial +
          "[grid]\nheading = { from = 0, to = 0.3, step = 0.1 }\noxidiser = [2500, 3000]\nspeed = [0, 5, 10]\n"
          "[random]\ncount = 3\neast = { normal = [0, 100], min = -150, max = 150 }\n",
  };
  for (const std::string& text : campaigns) {
    SCOPED_TRACE(text);
    const Campaign c = parse(text);
    const std::vector<Case> cases = expandCases(c);
    ASSERT_EQ(cases.size(), caseCount(c));
    // Case numbers start at 1, so case n is cases[n - 1]. Drawn values must match too, so caseAt
    // must produce the same draw the whole expansion gives.
    for (size_t n = 1; n <= cases.size(); ++n) {
      const Case k = caseAt(c, n);
      EXPECT_EQ(k.number, cases[n - 1].number);
      EXPECT_EQ(k.plan, cases[n - 1].plan);
      EXPECT_EQ(k.cursor, cases[n - 1].cursor);
      EXPECT_EQ(k.conditions, cases[n - 1].conditions) << "case " << n;
    }
  }
}

TEST(CampaignCases, DrawsDependOnTheSeedAloneAndKeepTheirBounds) {
  // splitmix64's published first outputs from seed 0.
  SplitMix64 g(0);
  EXPECT_EQ(g.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(g.next(), 0x6E789E6AA1B965F4ull);

  const std::string draws =
      "[random]\ncount = 400\neast = { uniform = [-300, 300] }\nheading = { normal = [0, 45], min = -30, max = 60 }\n";
  // a and b share seed 11 and must agree on every case. other uses seed 12 and must differ from a
  // in at least its first case.
  const std::vector<Case> a = expandCases(parse("seed = 11\n" + kBase + draws));
  const std::vector<Case> b = expandCases(parse("seed = 11\n" + kBase + draws));
  const std::vector<Case> other = expandCases(parse("seed = 12\n" + kBase + draws));
  ASSERT_EQ(a.size(), 400u);
  // Pinned values: the same on every machine.
  EXPECT_EQ(a[0].conditions[2], "-110.25336424745507");
  EXPECT_EQ(a[0].conditions[4], "-16.645819219196653");
  double below = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].conditions, b[i].conditions);
    // east comes from a uniform draw and must lie in the half-open [-300, 300). heading comes from
    // N(0, 45) held to min -30 and max 60, and must lie in the closed [-30, 60].
    const double east = std::stod(a[i].conditions[2]), heading = std::stod(a[i].conditions[4]);
    EXPECT_TRUE(east >= -300 && east < 300) << east;
    EXPECT_TRUE(heading >= -30 && heading <= 60) << heading;
    // A bool adds 0 or 1, so this counts the headings below 0 for the share check after the loop.
    below += heading < 0;
  }
  EXPECT_NE(a[0].conditions, other[0].conditions);
  // About the share of N(0, 45) below 0 within [-30, 60]: 0.2475 / 0.6567 = 0.38.
  EXPECT_NEAR(below / 400, 0.38, 0.07);
}

}  // namespace
}  // namespace navsim
