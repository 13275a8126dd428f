#pragma once
// The campaign's report picture (report.png): histograms of the distance from
// the base at the end and of the oxidiser left, and each case's result over
// two chosen initial conditions. Drawn with Qt Charts off-screen.

#include <string>
#include <vector>

#include "navsim/campaign/campaign.h"
#include "navsim/campaign/campaignsummary.h"

namespace navsim {

inline constexpr int kReportWidth = 1600;
inline constexpr int kReportHeight = 900;

// Writes the picture as PNG, replacing `path` whole; false with a reason.
bool writeCampaignReport(const std::vector<SummaryRow>& rows, const Campaign& c, const std::string& path,
                         std::string& error);

}  // namespace navsim
