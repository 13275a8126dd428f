/*
 * Lets a test write its input files and read a bitmap back as a pixel grid to compare with what
 * was drawn. readBmp takes the whole file into a string, checks its headers, then copies every
 * pixel, flipping row order when rows are stored bottom to top.
 */
#include "mapfixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace navmap::test {

void TempDirTest::writeFile(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary);
  out << content;
  // ASSERT fails only the current test, returning from this function early when the file could not
  // be opened or written.
  ASSERT_TRUE(out.good()) << name;
}

namespace {

// Little-endian reads at byte offset o; readBmp checks the size first, so its header reads stay
// inside b.
uint32_t u16(const std::string& b, size_t o) {
  return static_cast<uint8_t>(b[o]) | static_cast<uint8_t>(b[o + 1]) << 8;
}
uint32_t u32(const std::string& b, size_t o) { return u16(b, o) | u16(b, o + 2) << 16; }
uint8_t byte(const std::string& b, size_t o) { return static_cast<uint8_t>(b[o]); }

}  // namespace

std::optional<nav::Image> readBmp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 54 bytes hold the 14-byte file header and the smallest 40-byte info header read below.
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return std::nullopt;
  const uint32_t offset = u32(b, 10);
  const uint32_t headerSize = u32(b, 14);
  const int32_t width = static_cast<int32_t>(u32(b, 18));
  const int32_t rawHeight = static_cast<int32_t>(u32(b, 22));
  const uint32_t bits = u16(b, 28);
  const uint32_t compression = u32(b, 30);
  if (width <= 0 || rawHeight == 0 || compression != 0 || (bits != 8 && bits != 24)) return std::nullopt;
  const bool bottomUp = rawHeight > 0;
  const int32_t height = bottomUp ? rawHeight : -rawHeight;
  // Rows are padded to a multiple of 4 bytes: a 5-pixel 24-bit row has 15 bytes, (15 + 3) & ~3 =
  // 16.
  const size_t rowSize = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
  if (b.size() < offset + rowSize * height) return std::nullopt;
  // The palette follows the info header, 4 bytes an entry, blue first.
  const size_t palette = 14 + headerSize;

  nav::Image image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + rowSize * (bottomUp ? height - 1 - y : y);
    for (int32_t x = 0; x < width; ++x) {
      // p points at a blue, green, red triple: in the row for 24 bits, or in the palette entry the
      // index byte names for 8 bits.
      size_t p = bits == 24 ? row + 3 * static_cast<size_t>(x) : palette + 4 * size_t{byte(b, row + x)};
      image.pixels[static_cast<size_t>(y) * width + x] =
          0xFF000000u | uint32_t{byte(b, p + 2)} << 16 | uint32_t{byte(b, p + 1)} << 8 | byte(b, p);
    }
  }
  return image;
}

std::string sourcePath(const std::string& relative) { return std::string(NAV_SOURCE_DIR) + "/" + relative; }

}  // namespace navmap::test
