// The campaign's report picture: every case shows, whatever point it shares.

#include "navsim/campaign/qt/campaignreport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "campaignfixture.h"
#include "navsim/campaign/campaignsummary.h"

namespace navsim {
namespace {

using testing::kBase;
using testing::parse;

// Pixels of the report near `colour` (the markers' own colours).
int pixelsOf(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
          std::abs(c.blue() - colour.blue()) < 8)
        ++n;
    }
  return n;
}

TEST(CampaignReport, CasesThatShareAPointAreEachSeen) {
  // Two plans over the same two conditions: a passing and a failing case at
  // each point, the failing one drawn last.
  const Campaign c = parse("plans = [\"a.txt\", \"b.txt\"]\n" + kBase.substr(kBase.find('\n') + 1) +
                           "[grid]\nheading = [0, 90]\n[report]\naxes = [\"heading\", \"east\"]\n");
  std::string text = summaryHeader();
  const CaseResult none;
  int number = 0;
  for (const char* verdict : {"pass", "fail"})
    for (const char* heading : {"0", "90"}) {
      Case k{++number, "a.txt", "", {"0", "0", "0", "0", heading, "0", "3000", "60"}};
      CaseResult r;
      r.started = true;
      r.outcome = verdict == std::string("pass") ? Outcome::TimeLimit : Outcome::Fault;
      text += summaryRow(c, k, r);
    }
  const std::vector<SummaryRow> rows = readSummary(text);
  ASSERT_EQ(rows.size(), 4u);
  const auto draw = [&c](const std::vector<SummaryRow>& rows) {
    const std::string path = (std::filesystem::temp_directory_path() / "navsim-report-test.png").string();
    std::string error;
    EXPECT_TRUE(writeCampaignReport(rows, c, path, error)) << error;
    const QImage image(QString::fromStdString(path));
    std::filesystem::remove(path);
    return image;
  };
  const QImage all = draw(rows);
  // The failing cases alone: the legend's markers are the only green there.
  const QImage failing = draw({rows[2], rows[3]});
  ASSERT_FALSE(all.isNull());
  ASSERT_FALSE(failing.isNull());
  // Two passing markers (9 px across, about 60 px each) show beside the
  // failing ones, which are drawn after them.
  EXPECT_GT(pixelsOf(all, QColor(40, 160, 60)) - pixelsOf(failing, QColor(40, 160, 60)), 2 * 40);
}

}  // namespace
}  // namespace navsim
