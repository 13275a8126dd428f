// The flight-plan commands of navsim on any file: "conversion" writes exactly
// the source with its commas turned into points (up to a Ctrl-Z), and "plan de
// vol en txt" loads finite numbers into rows 1..8 and leaves the other rows
// alone, from the converted file and from the raw bytes alike.

#include <cmath>

#include "fuzzcheck.h"
#include "navsim/core/form.h"

namespace {

void checkPlan(const navsim::TForm1& f) {
  for (int j = 1; j <= 20; ++j)
    for (int k = 1; k <= 8; ++k) {
      FUZZ_CHECK(std::isfinite(f.voyage[j][k]));
      if (j > 8) FUZZ_CHECK(f.voyage[j][k] == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterScratchFolder();
  static navsim::TForm1 form;
  const std::string_view text = fuzz::asText(data, size);

  fuzz::writeFile("Table1.txt", text);
  form.Button5Click();
  std::string expected(text.substr(0, text.find('\x1A')));
  for (char& c : expected)
    if (c == ',') c = '.';
  bool found = false;
  FUZZ_CHECK(fuzz::readFile("cheminspatial.txt", &found) == expected);
  FUZZ_CHECK(found);
  form.Button4Click();
  checkPlan(form);

  fuzz::writeFile("cheminspatial.txt", text);
  form.Button4Click();
  checkPlan(form);
  return 0;
}
