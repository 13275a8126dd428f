// The bitmap decoder on any bytes: a picture comes back whole, with every
// pixel set, or not at all.

#include <cstdint>

#include "common/bitmap.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<nav::Image> image = nav::decodeBitmap(fuzz::asText(data, size));
  if (!image) return 0;
  FUZZ_CHECK(image->width > 0 && image->height > 0);
  FUZZ_CHECK(image->pixels.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
  FUZZ_CHECK(static_cast<long long>(image->pixels.size()) <= nav::kMaxBitmapPixels);
  // Every pixel is looked at, so that a memory checker sees one never set.
  uint32_t all = 0;
  for (uint32_t p : image->pixels) all |= p;
  volatile uint32_t sink = all;
  (void)sink;
  return 0;
}
