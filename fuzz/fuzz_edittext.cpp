// The conversion of edit-box text to a real, with either decimal separator:
// a text is accepted with a finite value or refused, and the throwing form
// refuses exactly what the other refuses, with its error and nothing else.

#include <cmath>
#include <string>

#include "common/fpfault.h"
#include "common/localereal.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::asText(data, size));
  for (char sep : {'.', ','}) {
    double v = 12345;
    const bool ok = nav::textToReal(text, sep, v);
    if (ok) FUZZ_CHECK(std::isfinite(v));
    try {
      const double w = nav::strToFloat(text, sep);
      FUZZ_CHECK(ok && w == v);
    } catch (const nav::ClickError&) {
      FUZZ_CHECK(!ok);
    }
  }
  return 0;
}
