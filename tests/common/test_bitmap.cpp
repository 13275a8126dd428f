// The bitmap decoder: the pixels of each kind of bitmap, and every damaged
// file refused rather than drawn with pixels that were never read.

#include "common/bitmap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "bmpbuilder.h"

namespace nav::test {
namespace {

// Four 0xRRGGBB colours; the decoder is expected to give each with 0xFF in the top byte, as the
// tests below show.
const std::vector<uint32_t> kPalette = {0x5F7387, 0xD8C49C, 0xA8926C, 0x000000};

// A 3 x 2 picture of 8-bit indices, bottom row stored first.
BmpLayout eightBit() {
  // Each row is three index bytes padded to four: the first stored row, 0 1 2, is the bottom one
  // and the second, 3 2 1, the top, with clrUsed naming all four table entries.
  BmpLayout b;
  b.width = 3;
  b.height = 2;
  b.bits = 8;
  b.palette = kPalette;
  b.clrUsed = 4;
  b.pixels = std::string("\x00\x01\x02\x00\x03\x02\x01\x00", 8);
  return b;
}

// A failed decode is recorded here and gives an empty vector, so the caller's comparison fails as
// well instead of reading an empty optional.
std::vector<uint32_t> pixelsOf(const std::string& file) {
  std::optional<Image> image = decodeBitmap(file);
  EXPECT_TRUE(image.has_value());
  return image ? image->pixels : std::vector<uint32_t>{};
}

TEST(Bitmap, EightBitIndicesGoThroughTheColourTableBottomRowFirst) {
  std::optional<Image> image = decodeBitmap(buildBmp(eightBit()));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels, (std::vector<uint32_t>{0xFF000000, 0xFFA8926C, 0xFFD8C49C,  // top row
                                                  0xFF5F7387, 0xFFD8C49C, 0xFFA8926C}));
}

TEST(Bitmap, TopDownRowsAndTwentyFourBits) {
  // Negative height stores the top row first; each pixel is three bytes, blue first, so 01 02 03
  // reads 0xFF030201, and each 6-byte row is padded with two zeros to 8.
  BmpLayout b;
  b.width = 2;
  b.height = -2;
  b.bits = 24;
  b.pixels = std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16);
  EXPECT_EQ(pixelsOf(buildBmp(b)), (std::vector<uint32_t>{0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A}));
}

TEST(Bitmap, RunLengthRowsAndAbsoluteRuns) {
  BmpLayout b = eightBit();
  b.width = 4;
  b.compression = 1;
  // Row 1: four of index 1. Row 2: indices 0 1 2 3 as they stand.
  b.pixels = std::string("\x04\x01\x00\x00\x00\x04\x00\x01\x02\x03\x00\x00\x00\x01", 14);
  // In the stream 04 01 is a run of four, 00 00 ends a line, 00 04 starts an absolute run of the
  // four bytes that follow, and 00 01 ends the picture; rows are stored bottom first, so the
  // absolute run becomes the top row.
  EXPECT_EQ(pixelsOf(buildBmp(b)), (std::vector<uint32_t>{0xFF5F7387, 0xFFD8C49C, 0xFFA8926C, 0xFF000000,
                                                          0xFFD8C49C, 0xFFD8C49C, 0xFFD8C49C, 0xFFD8C49C}));
  BmpLayout four = eightBit();
  four.bits = 4;
  four.width = 3;
  four.height = 1;
  // At 4 bits 03 12 gives three pixels alternating the nibbles 1 and 2; 00 01 right after closes
  // the only row and the picture with no 00 00 between, and this is accepted.
  four.compression = 2;
  four.pixels = std::string("\x03\x12\x00\x01", 4);  // 1 2 1
  EXPECT_EQ(pixelsOf(buildBmp(four)), (std::vector<uint32_t>{0xFFD8C49C, 0xFFA8926C, 0xFFD8C49C}));
}

TEST(Bitmap, TheShippedWorldMapDecodes) {
  // A missing file reads as an empty string, which fails the decode.
  std::ifstream in(std::string(NAV_SOURCE_DIR) + "/sample/monde4.bmp", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<Image> image = decodeBitmap(file);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 1439);
  EXPECT_EQ(image->height, 602);
}

struct Damage {
  const char* name;
  // A plain function pointer, which the captureless lambdas below convert to.
  std::string (*file)();
};

// The intact eightBit file that most damaged cases cut or alter.
std::string whole() { return buildBmp(eightBit()); }

const Damage kDamaged[] = {
    {"empty", [] { return std::string(); }},
    {"not a bitmap", [] { return std::string("GIF89a") + whole().substr(6); }},
    {"half the file", [] { std::string f = whole(); return f.substr(0, f.size() / 2); }},
    {"one byte short", [] { std::string f = whole(); return f.substr(0, f.size() - 1); }},
    {"header cut short", [] { return whole().substr(0, 30); }},
    {"colour table cut short", [] { return whole().substr(0, 14 + 40 + 6); }},
    {"pixel offset past the end",
     [] {
       BmpLayout b = eightBit();
       b.offset = 5000;
       // 78 bytes is the length of the intact file, 14 and 40 of headers, 16 for four table
       // entries and 8 of pixels, so only the offset is out of range.
       return buildBmp(b).substr(0, 14 + 40 + 16 + 8);
     }},
    {"pixel offset leaves too few bytes",
     [] {
       std::string f = whole();
       // Bytes 10 to 13 hold the offset of the pixel data; raising its low byte by two leaves 6 of
       // the 8 pixel bytes after it.
       f[10] = static_cast<char>(f[10] + 2);
       return f;
     }},
    {"zero width", [] { BmpLayout b = eightBit(); b.width = 0; return buildBmp(b); }},
    {"two planes", [] { std::string f = whole(); f[26] = 2; return f; }},
    {"seven bits per pixel", [] { BmpLayout b = eightBit(); b.bits = 7; return buildBmp(b); }},
    {"run-length with 24 bits", [] { BmpLayout b = eightBit(); b.bits = 24; b.compression = 1; return buildBmp(b); }},
    {"unknown header size", [] { BmpLayout b = eightBit(); b.infoSize = 44; return buildBmp(b); }},
    {"too many colours", [] { BmpLayout b = eightBit(); b.clrUsed = 257; return buildBmp(b); }},
    {"an enormous picture with no pixels",
     [] {
       BmpLayout b = eightBit();
       // The header claims 2^20 by 2^20 pixels, over 10^12 bytes at 8 bits, while the pixel bytes
       // stay the eight of eightBit.
       b.width = 1 << 20;
       b.height = 1 << 20;
       return buildBmp(b);
     }},
    {"all-ones bit-field mask",
     [] {
       BmpLayout b;
       b.width = 1;
       b.height = 1;
       b.bits = 32;
       b.compression = 3;
       // The red mask takes all 32 bits and so overlaps green and blue.
       b.masks = {0xFFFFFFFF, 0xFF00, 0xFF};
       b.pixels = std::string(4, '\0');
       return buildBmp(b);
     }},
};

struct RunLengthDamage {
  const char* name;
  std::string stream;  // for a 4 x 2 picture of 8-bit indices
};

// In these streams 00 00 ends a line, 00 01 ends the picture, 00 02 dx dy jumps, and 00 n with n
// of 3 or more starts an absolute run of n bytes; any other first byte is a run length, so "a line
// ended early" fills 3 of 4 pixels and "the stream ends early" stops after a run with no closing
// pair.
const RunLengthDamage kBadRuns[] = {
    {"a run past the end of its line", std::string("\x05\x01\x00\x00\x04\x01\x00\x01", 8)},
    {"an absolute run past the end of its line", std::string("\x00\x05\x01\x02\x03\x00\x01\x00", 8)},
    {"a line ended early", std::string("\x03\x01\x00\x00\x04\x01\x00\x01", 8)},
    {"the picture ended early", std::string("\x04\x01\x00\x00\x00\x01", 6)},
    {"the stream ends early", std::string("\x04\x01\x00\x00\x02\x01", 6)},
    {"a jump over pixels", std::string("\x00\x02\x01\x00\x03\x01\x00\x00\x04\x01\x00\x01", 12)},
    {"an absolute run without its bytes", std::string("\x04\x01\x00\x00\x00\x04\x01", 7)},
    {"no runs at all", std::string()},
};

TEST(Bitmap, DamagedFilesAreRefused) {
  for (const Damage& d : kDamaged) EXPECT_FALSE(decodeBitmap(d.file()).has_value()) << d.name;
  for (const RunLengthDamage& d : kBadRuns) {
    BmpLayout b = eightBit();
    b.width = 4;
    b.compression = 1;
    // Each stream takes the place of the pixels of a 4 by 2, 8-bit, run-length picture, so only
    // the stream is damaged.
    b.pixels = d.stream;
    EXPECT_FALSE(decodeBitmap(buildBmp(b)).has_value()) << d.name;
  }
}

TEST(Bitmap, EveryCutOfAWholeFileIsRefused) {
  for (const BmpLayout& layout : {eightBit(), [] {
                                BmpLayout b = eightBit();
                                b.width = 4;
                                b.compression = 1;
                                // The second row is an absolute run closed directly by 00 01, the
                                // form shown above to decode.
                                b.pixels = std::string("\x04\x01\x00\x00\x00\x04\x00\x01\x02\x03\x00\x01", 12);
                                return b;
                              }()}) {
    const std::string f = buildBmp(layout);
    // Checking the whole file first means each refusal below comes from the cut alone; every
    // prefix from 0 bytes to one byte short is tried.
    ASSERT_TRUE(decodeBitmap(f).has_value());
    for (size_t n = 0; n < f.size(); ++n) EXPECT_FALSE(decodeBitmap(f.substr(0, n)).has_value()) << n;
  }
}

}  // namespace
}  // namespace nav::test
