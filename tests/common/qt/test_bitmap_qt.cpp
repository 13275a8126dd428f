// The bitmap decoder against Qt's own reader, which the programs used before
// it: for every well-formed kind of bitmap both give the same pixels, so a
// map that was drawn before is drawn byte for byte the same.

#include <gtest/gtest.h>

#include <cstring>

#include <QByteArray>
#include <QFile>
#include <QImage>

#include "bmpbuilder.h"
#include "common/bitmap.h"

namespace nav::test {
namespace {

// Makes n colours with a linear congruential step on seed; shifting right by 8 keeps the top 24
// bits, so each entry fits 0xRRGGBB with a zero top byte, and the same seed always gives the same
// table.
std::vector<uint32_t> palette(int n, uint32_t seed) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    p.push_back(seed >> 8);
  }
  return p;
}

// Rows of indices run-length encoded: runs of up to five, each row closed,
// the picture closed.
std::string runLength(int width, int height, int bits, uint32_t seed) {
  // Each run is a count byte and a value byte; the count is 1 to 5 and is clipped to what is left
  // of the row, so the runs of a row add up to exactly width.
  std::string s;
  const int top = bits == 8 ? 256 : 16;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      seed = seed * 1664525u + 1013904223u;
      int n = 1 + static_cast<int>((seed >> 20) % 5);
      if (n > width - x) n = width - x;
      const int v = static_cast<int>(seed >> 24) % top;
      s += static_cast<char>(n);
      // At 4 bits the value byte holds two indices, v in the high nibble and 15 - v in the low
      // one, which the run alternates between; at 8 bits it is the index itself.
      s += static_cast<char>(bits == 8 ? v : (v << 4 | (top - 1 - v)));
      x += n;
    }
    // The pair 0 0 closes each row.
    s += '\0';
    s += '\0';
  }
  // The pair 0 1 after the last row closes the picture.
  s += '\0';
  s += '\1';
  return s;
}

struct Case {
  const char* name;
  BmpLayout layout;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  // Builds an uncompressed layout; palette and pixel seeds come from width, height and bits so the
  // cases carry different data, and the pixel bytes are bmpStride(w, bits) per row times the
  // absolute height, so a negative, top-down height gets as many bytes as the bottom-up one.
  auto plain = [](uint32_t infoSize, int w, int h, uint16_t bits, int colours, uint32_t clrUsed) {
    BmpLayout b;
    b.infoSize = infoSize;
    b.width = w;
    b.height = h;
    b.bits = bits;
    b.palette = palette(colours, w * 31 + bits);
    b.clrUsed = clrUsed;
    b.pixels = noiseBytes(bmpStride(w, bits) * static_cast<size_t>(h < 0 ? -h : h), w * 7 + h + bits);
    return b;
  };
  c.push_back({"1 bit", plain(40, 13, 5, 1, 2, 0)});
  c.push_back({"4 bits", plain(40, 13, 5, 4, 16, 0)});
  c.push_back({"4 bits, short table", plain(40, 13, 5, 4, 5, 5)});
  c.push_back({"8 bits", plain(40, 37, 9, 8, 256, 0)});
  c.push_back({"8 bits, short table", plain(40, 37, 9, 8, 10, 10)});
  c.push_back({"8 bits, top down", plain(40, 37, -9, 8, 256, 0)});
  c.push_back({"8 bits, OS/2 1.x header", plain(12, 21, 6, 8, 256, 0)});
  c.push_back({"8 bits, 108-byte header", plain(108, 21, 6, 8, 256, 0)});
  c.push_back({"8 bits, 124-byte header", plain(124, 21, 6, 8, 256, 0)});
  c.push_back({"16 bits", plain(40, 11, 7, 16, 0, 0)});
  c.push_back({"24 bits", plain(40, 11, 7, 24, 0, 0)});
  c.push_back({"24 bits, top down", plain(40, 11, -7, 24, 0, 0)});
  c.push_back({"32 bits", plain(40, 11, 7, 32, 0, 0)});
  {
    // Compression 3 takes the channels from the masks; these give 5 bits of red, 6 of green and 5
    // of blue.
    BmpLayout b = plain(40, 11, 7, 16, 0, 0);
    b.compression = 3;
    b.masks = {0xF800, 0x07E0, 0x001F};
    c.push_back({"16 bits, 5-6-5 fields", b});
  }
  {
    BmpLayout b = plain(40, 11, 7, 32, 0, 0);
    b.compression = 3;
    b.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    c.push_back({"32 bits, fields", b});
  }
  {
    BmpLayout b = plain(124, 11, 7, 32, 0, 0);
    b.compression = 3;
    // A fourth mask, for alpha, in the top byte.
    b.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    c.push_back({"32 bits, fields with alpha", b});
  }
  {
    BmpLayout b = plain(40, 29, 6, 8, 256, 0);
    // Compression 1 is run-length at 8 bits and 2 at 4 bits; the noise pixels of plain are
    // replaced by a runLength stream of the same width and height.
    b.compression = 1;
    b.pixels = runLength(29, 6, 8, 5);
    c.push_back({"8 bits, run-length", b});
  }
  {
    BmpLayout b = plain(40, 29, 6, 4, 16, 0);
    b.compression = 2;
    b.pixels = runLength(29, 6, 4, 9);
    c.push_back({"4 bits, run-length", b});
  }
  return c;
}

TEST(BitmapAgainstQt, EveryWellFormedKindGivesQtsPixels) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The layout becomes a whole bitmap file in memory, given to both decoders.
    const std::string file = buildBmp(c.layout);
    // Qt decodes the same bytes from memory, told they are BMP; converting to ARGB32 gives pixel
    // values of the form 0xAARRGGBB, the form ours are compared in.
    QImage qt = QImage::fromData(QByteArray::fromStdString(file), "BMP");
    ASSERT_FALSE(qt.isNull());
    qt = qt.convertToFormat(QImage::Format_ARGB32);
    const std::optional<Image> ours = decodeBitmap(file);
    ASSERT_TRUE(ours.has_value());
    ASSERT_EQ(ours->width, qt.width());
    ASSERT_EQ(ours->height, qt.height());
    int differences = 0;
    for (int y = 0; y < qt.height(); ++y)
      for (int x = 0; x < qt.width(); ++x) {
        const uint32_t want = qt.pixel(x, y);
        // Ours holds rows top first, width pixels each.
        const uint32_t got = ours->pixels[static_cast<size_t>(y) * ours->width + x];
        // The post-increment counts every mismatch but reports only the first three, so one wrong
        // mapping does not flood the log while the final count still shows it.
        if (want != got && differences++ < 3)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): Qt " << std::hex << want << ", ours " << got;
      }
    EXPECT_EQ(differences, 0);
  }
}

// The row comparison with memcmp relies on an ARGB32 scan line being one 32-bit value per pixel,
// in the same order and form as ours->pixels.
TEST(BitmapAgainstQt, TheShippedWorldMapGivesQtsPixels) {
  const QString path = QString::fromUtf8(NAV_SOURCE_DIR "/sample/monde4.bmp");
  QImage qt(path);
  ASSERT_FALSE(qt.isNull());
  qt = qt.convertToFormat(QImage::Format_ARGB32);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const std::optional<Image> ours = decodeBitmap(std::string_view(bytes.constData(), bytes.size()));
  ASSERT_TRUE(ours.has_value());
  ASSERT_EQ(ours->width, qt.width());
  ASSERT_EQ(ours->height, qt.height());
  for (int y = 0; y < qt.height(); ++y)
    ASSERT_EQ(std::memcmp(ours->pixels.data() + static_cast<size_t>(y) * ours->width, qt.constScanLine(y),
                          static_cast<size_t>(qt.width()) * 4),
              0)
        << "row " << y;
}

}  // namespace
}  // namespace nav::test
