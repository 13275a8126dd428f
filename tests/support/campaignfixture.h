#pragma once
// What the campaign tests share: the sample folder, a campaign's fixed part,
// and a campaign read from a text that must be right.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "navsim/campaign/campaign.h"

namespace navsim::testing {

inline const std::string kSample = std::string(NAV_SOURCE_DIR) + "/sample";

// Eight initial conditions and one plan: a campaign needs only a grid or draws more.
inline const std::string kBase =
    "plans = [\"Table1.txt\"]\n"
    "[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nheading = 0\nvspeed = 0\noxidiser = 3000\nfuel = 60\n";

inline Campaign parse(const std::string& text, const std::string& path = kSample + "/test.toml") {
  std::string error;
  std::optional<Campaign> c = parseCampaign(text, path, error);
  EXPECT_TRUE(c) << error;
  return c ? *c : Campaign{};
}

}  // namespace navsim::testing
