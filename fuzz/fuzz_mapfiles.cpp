// navmap's "View later" and "init" on any position file and route file: the
// click draws or ends with its error, never anything else.

#include <optional>

#include "common/fpfault.h"
#include "common/raster.h"
#include "fuzzcheck.h"
#include "navmap/core/mapform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterScratchFolder();
  // A small canvas: the drawing is clipped to it like the window's.
  static nav::RasterCanvas canvas(320, 240, nav::clBtnFace);
  static navmap::TForm1 form(canvas, [](const std::string&) {
    return std::optional<nav::Image>(nav::Image{2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}});
  });
  const std::string_view text = fuzz::asText(data, size);

  fuzz::writeFile("carte.txt", text);
  try {
    form.Button1Click();
  } catch (const nav::ClickError&) {
  }
  fuzz::writeFile("cheminspatial.txt", text);
  try {
    form.Button2Click();
  } catch (const nav::ClickError&) {
  }
  return 0;
}
