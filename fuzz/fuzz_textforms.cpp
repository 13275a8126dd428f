// The text forms of reals, from the bits of any double (the first 8 bytes)
// and any width and decimals (the next two): the default form is always 23
// characters and reads back within 1e-14 where its value is below the largest
// double; the fixed form is never shorter than its width and reads back
// within half its last decimal; the readout form reads back within 1e-14.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/localereal.h"
#include "common/numreader.h"
#include "common/textforms.h"
#include "fuzzcheck.h"

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// |back - v| within `relative` of v, or within the spacing of the smallest
// doubles (the subnormals cannot hold 15 digits).
bool near(double back, double v, double relative) {
  return std::fabs(back - v) <= relative * std::fabs(v) + 2 * std::numeric_limits<double>::denorm_min();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  double v;
  std::memcpy(&v, data, sizeof v);
  const int w = size > 8 ? data[8] % 40 : 10;
  const int d = size > 9 ? data[9] % 25 : 3;

  const std::string def = nav::formatDefault(v);
  FUZZ_CHECK(def.size() == 23);
  if (std::isfinite(v)) {
    double back = 0;
    const bool ok = nav::parsePointNumber(trimmed(def), back);
    // 15 digits of the largest doubles round up past the largest double.
    if (std::fabs(v) <= 1.797693134862315e308) FUZZ_CHECK(ok);
    if (ok) FUZZ_CHECK(near(back, v, 1e-14));
  }

  const std::string fixed = nav::formatFixed(v, w, d);
  FUZZ_CHECK(fixed.size() >= static_cast<size_t>(w));
  if (std::isfinite(v)) {
    double back = 0;
    FUZZ_CHECK(nav::parsePointNumber(trimmed(fixed), back));
    FUZZ_CHECK(std::fabs(back - v) <= 0.5 * std::pow(10.0, -d) * (1 + 1e-9) + std::fabs(v) * 1e-15);
  }

  for (char sep : {'.', ','}) {
    const std::string text = nav::realToText(v, sep);
    FUZZ_CHECK(!text.empty());
    if (std::isfinite(v)) {
      double back = 0;
      const bool ok = nav::textToReal(text, sep, back);
      if (std::fabs(v) <= 1.797693134862315e308) FUZZ_CHECK(ok);
      if (ok) FUZZ_CHECK(near(back, v, 1e-14));
    }
  }
  return 0;
}
