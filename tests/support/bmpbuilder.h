#pragma once
// Builds Windows bitmap files byte by byte for the decoder's tests.

#include <cstdint>
#include <string>
#include <vector>

namespace nav::test {

struct BmpLayout {
  uint32_t infoSize = 40;  // 12, 40, 52, 56, 64, 108 or 124
  int32_t width = 0;
  int32_t height = 0;      // negative: top-down rows
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> palette;     // 0x00RRGGBB entries, written as stored
  std::vector<uint32_t> masks;       // red, green, blue[, alpha] for bit fields
  std::string pixels;                // the pixel bytes as stored
  int64_t offset = -1;               // pixel offset; -1: right after the table
};

inline void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline std::string buildBmp(const BmpLayout& b) {
  std::string info;
  put32(info, b.infoSize);
  if (b.infoSize == 12) {
    put16(info, static_cast<uint16_t>(b.width));
    put16(info, static_cast<uint16_t>(b.height));
    put16(info, 1);
    put16(info, b.bits);
  } else {
    put32(info, static_cast<uint32_t>(b.width));
    put32(info, static_cast<uint32_t>(b.height));
    put16(info, 1);
    put16(info, b.bits);
    put32(info, b.compression);
    put32(info, static_cast<uint32_t>(b.pixels.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, b.clrUsed);
    put32(info, 0);
    // Masks inside the longer headers, then zeros up to the header's size.
    for (size_t i = 0; i < b.masks.size() && info.size() < b.infoSize; ++i) put32(info, b.masks[i]);
    while (info.size() < b.infoSize) info += '\0';
    // After a 40-byte header the three masks follow it.
    if (b.infoSize == 40 && b.compression == 3)
      for (size_t i = 0; i < 3; ++i) put32(info, b.masks[i]);
  }
  std::string table;
  for (uint32_t c : b.palette) {
    table += static_cast<char>(c & 0xFF);
    table += static_cast<char>((c >> 8) & 0xFF);
    table += static_cast<char>((c >> 16) & 0xFF);
    if (b.infoSize != 12) table += '\0';
  }
  const size_t natural = 14 + info.size() + table.size();
  std::string head = "BM";
  const size_t offset = b.offset < 0 ? natural : static_cast<size_t>(b.offset);
  put32(head, static_cast<uint32_t>(natural + b.pixels.size()));
  put32(head, 0);
  put32(head, static_cast<uint32_t>(offset));
  std::string file = head + info + table;
  if (offset > file.size()) file.append(offset - file.size(), '\0');
  return file + b.pixels;
}

// Bytes of a stored row of `width` pixels of `bits` each, padded to 4.
inline size_t bmpStride(int width, int bits) { return static_cast<size_t>((width * bits + 31) / 32 * 4); }

// Reproducible filler bytes.
inline std::string noiseBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = static_cast<char>(seed >> 24);
  }
  return s;
}

}  // namespace nav::test
