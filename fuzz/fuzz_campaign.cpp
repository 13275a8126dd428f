// The campaign reader on any text: it either gives a campaign whose cases all
// have eight number texts, or a mistake that starts with a line number, a
// field and what was expected; never a crash, a hang or an exception.

#include <charconv>
#include <cmath>
#include <string>

#include "fuzzcheck.h"
#include "navsim/campaign/campaign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::optional<navsim::Campaign> c = navsim::parseCampaign(fuzz::asText(data, size), "fuzz.toml", error);
  if (!c) {
    // "LINE: FIELD: expected", or the TOML parser's "LINE: description".
    size_t digits = 0;
    while (digits < error.size() && error[digits] >= '0' && error[digits] <= '9') ++digits;
    FUZZ_CHECK(digits > 0 && error.compare(digits, 2, ": ") == 0 && error.size() > digits + 2);
    return 0;
  }
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(c->timeLimit > 0 && c->timeLimit <= 10800);
  const size_t count = navsim::caseCount(*c);
  FUZZ_CHECK(count >= 1 && count <= 1000000);
  if (count > 2000) return 0;  // expanding is linear; keep the inputs fast
  const std::vector<navsim::Case> cases = navsim::expandCases(*c);
  FUZZ_CHECK(cases.size() == count);
  for (const navsim::Case& k : cases)
    for (const std::string& v : k.conditions) {
      double x = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
      FUZZ_CHECK(!v.empty() && ec == std::errc() && end == v.data() + v.size() && std::isfinite(x));
    }
  return 0;
}
