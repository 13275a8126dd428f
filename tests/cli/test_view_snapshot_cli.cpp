// navsim --batch --replay J --view-snapshot FILE --at T [--span A B]: the
// flight view of a recorded session drawn without a window as it stood at
// session time T, as PNG or SVG, beside the replay's usual files; and the
// command lines it refuses, before anything is written.

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "toolcheck.h"
#include "programrun.h"

namespace nav::cli {
namespace {

namespace fs = std::filesystem;

// The sample plan flown from the ground, the pointer on the reference mark at
// 20 s and on the stop square at 60 s: a session of 60.2 s.
class ViewSnapshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new Folder;
    fs::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", session_->path() / "Table1.txt");
    session_->write("cursor.txt", "20 615 115\n21 0 0\n60 270 110\n");
    const Ran ran = runProgram(NAVSIM_PROGRAM,
                               {"--batch", "--fast", "--altitude", "0", "--north", "0", "--east", "0", "--speed", "0",
                                "--heading", "0", "--vspeed", "0", "--oxidiser", "3000", "--fuel", "60", "--cursor",
                                "cursor.txt", "--journal", "j.nj", "--press", "conversion", "--press", "plan",
                                "--press", "start"},
                               session_->path());
    ASSERT_EQ(ran.status, 0) << ran.err;
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  static std::string journal() { return (session_->path() / "j.nj").string(); }

  static Folder* session_;
};
Folder* ViewSnapshot::session_ = nullptr;

std::vector<std::string> replay(std::vector<std::string> more, const std::string& journal) {
  std::vector<std::string> args = {"--batch", "--replay", journal};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST_F(ViewSnapshot, RefusesWhatItCannotDrawBeforeWritingAnything) {
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the one line naming the problem; '*' ends a prefix
  };
  const std::string j = journal();
  const std::vector<Case> cases = {
      {replay({"--view-snapshot", "v.png"}, j), "navsim: --view-snapshot needs --at T, the session time it shows"},
      {{"--batch", "--press", "conversion", "--view-snapshot", "v.png", "--at", "5"},
       "navsim: --view-snapshot needs --replay: it shows a recorded session"},
      {{"--view-snapshot", "v.png"}, "navsim: --view-snapshot needs --batch"},
      {replay({"--view-snapshot", "v.jpg", "--at", "5"}, j),
       "navsim: the view snapshot must be a .png or .svg file: 'v.jpg'"},
      {replay({"--view-snapshot", "v.png", "--at", "5", "--at", "6"}, j),
       "navsim: --view-snapshot shows one session time: give --at once"},
      {replay({"--view-snapshot", "v.png", "--at", "soon"}, j),
       "navsim: --at takes a session time in seconds, not 'soon'"},
      {replay({"--view-snapshot", "v.png", "--at", "61"}, j),
       "navsim: --at 61 is outside the session, which lasts 60.2 s"},
      {replay({"--span", "1", "2"}, j), "navsim: --span needs --view-snapshot"},
      {replay({"--view-snapshot", "v.png", "--at", "5", "--span", "30", "20"}, j),
       "navsim: --span takes two session times A B in seconds, A before B, not '30 20'"},
      {replay({"--view-snapshot", "v.png", "--span", "30", "--at", "5"}, j),
       "navsim: --span takes two session times A B in seconds, A before B, not '30'"},
      {replay({"--view-snapshot", "v.png", "--at", "5", "--span", "x", "20"}, j),
       "navsim: --span takes two session times A B in seconds, A before B, not 'x 20'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Folder folder;
    const Ran ran = runProgram(NAVSIM_PROGRAM, c.args, folder.path());
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.firstLine(true), c.line);
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(fs::is_empty(folder.path())) << "something was written";
  }
}

// Columns of the picture right of `fromX` with at least `least` pixels of
// the time cursor's red.
std::vector<int> cursorColumns(const QImage& image, int fromX, int least) {
  std::vector<int> xs;
  for (int x = fromX; x < image.width(); ++x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      const QRgb c = image.pixel(x, y);
      if (qRed(c) > 150 && qGreen(c) < 70 && qBlue(c) < 70) ++n;
    }
    if (n >= least) xs.push_back(x);
  }
  return xs;
}

// Pixels of one exact colour left of `toX`.
int countLeftOf(const QImage& image, int toX, QRgb colour) {
  int n = 0;
  for (int x = 0; x < toX; ++x)
    for (int y = 0; y < image.height(); ++y) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST_F(ViewSnapshot, DrawsTheViewAtTheSessionTimeAsPngOrSvg) {
  struct Shot {
    std::vector<std::string> args;
    std::string file;
  };
  const std::vector<Shot> shots = {{{"--at", "20"}, "at20.png"},
                                   {{"--at", "50"}, "at50.png"},
                                   {{"--at", "60"}, "at60.png"},
                                   {{"--at", "60", "--span", "40", "50"}, "span.png"},
                                   {{"--at", "50"}, "at50.svg"}};
  Folder folder;
  for (const Shot& s : shots) {
    std::vector<std::string> args = {"--view-snapshot", s.file};
    args.insert(args.end(), s.args.begin(), s.args.end());
    const Ran ran = runProgram(NAVSIM_PROGRAM, replay(args, journal()), folder.path());
    ASSERT_EQ(ran.status, 0) << s.file << ": " << ran.err;
    EXPECT_EQ(ran.err, "") << s.file;
    EXPECT_NE(ran.out.find("Memo1: "), std::string::npos);  // the replay as ever
    ASSERT_TRUE(folder.has(s.file)) << s.file;
  }

  const QImage at20((folder.path() / "at20.png").string().c_str());
  const QImage at50((folder.path() / "at50.png").string().c_str());
  const QImage at60((folder.path() / "at60.png").string().c_str());
  const QImage span((folder.path() / "span.png").string().c_str());
  ASSERT_FALSE(at20.isNull());
  ASSERT_EQ(at20.size(), at50.size());
  EXPECT_GT(at20.width(), 1000);
  EXPECT_GT(at20.height(), 600);
  EXPECT_EQ(at20.dotsPerMeterX(), 3937);
  // The time cursor: one red line down the graphs (the right part), further
  // right at the later time.
  const int graphs = at20.width() * 2 / 5;
  const std::vector<int> x20 = cursorColumns(at20, graphs, at20.height() / 3);
  const std::vector<int> x50 = cursorColumns(at50, graphs, at50.height() / 3);
  ASSERT_FALSE(x20.empty());
  ASSERT_FALSE(x50.empty());
  EXPECT_LE(x20.back() - x20.front(), 2);
  EXPECT_LE(x50.back() - x50.front(), 2);
  EXPECT_GT(x50.front(), x20.back() + 50);
  // The vehicle marker in the plan view, in its red.
  EXPECT_GT(countLeftOf(at50, graphs - 20, qRgb(200, 0, 0)), 40);
  // A span draws less of the track: the blue of 18 to 1083 km/h.
  const int trackAll = countLeftOf(at60, graphs - 20, qRgb(0, 0, 255));
  const int trackSpan = countLeftOf(span, graphs - 20, qRgb(0, 0, 255));
  EXPECT_GT(trackAll, 20);
  EXPECT_LT(trackSpan, trackAll);
  EXPECT_GT(trackSpan, 0);

  // The SVG: well-formed by xmllint where it is installed.
  const fs::path svg = folder.path() / "at50.svg";
  if (navHaveProgram("xmllint")) {
    EXPECT_EQ(std::system(("xmllint --noout '" + svg.string() + "' 2>/dev/null").c_str()), 0);
  } else {
    NAV_TOOL_MISSING("xmllint is not installed: the SVG is only checked for its root element");
    EXPECT_NE(folder.read("at50.svg").find("</svg>"), std::string::npos);
  }
  EXPECT_NE(folder.read("at50.svg").find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace nav::cli
