#include "common/bitmap.h"

#include <cstdint>
#include <vector>

namespace nav {
namespace {

uint32_t u8(std::string_view b, size_t o) { return static_cast<uint8_t>(b[o]); }
uint32_t u16(std::string_view b, size_t o) { return u8(b, o) | u8(b, o + 1) << 8; }
uint32_t u32(std::string_view b, size_t o) { return u16(b, o) | u16(b, o + 2) << 16; }

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// One colour channel of a 16- or 32-bit pixel: the bits under the mask,
// brought down and scaled up by whole steps to the 0..255 range.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t scale = 0;

  bool set(uint32_t m) {
    mask = m;
    shift = 0;
    while (m && !(m & 1)) {
      m >>= 1;
      ++shift;
    }
    if (m == 0xFFFFFFFFu) return false;  // a mask of all 32 bits has no scale
    scale = 256 / (m + 1);
    return true;
  }
  uint32_t operator()(uint32_t c) const { return ((c & mask) >> shift) * scale; }
};

struct Header {
  int64_t width = 0;
  int64_t height = 0;  // rows, always positive
  bool topDown = false;
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t colours = 0;       // colour-table entries (up to 8 bits per pixel)
  size_t tableStart = 0;      // where the colour table begins
  size_t tableEntry = 4;      // bytes per entry: 3 in the OS/2 1.x form
  size_t dataStart = 0;       // where the pixels begin
  Channel red, green, blue, alpha;
  bool hasAlpha = false;
};

std::optional<Header> readHeader(std::string_view f) {
  if (f.size() < 18 || f[0] != 'B' || f[1] != 'M') return std::nullopt;
  const uint32_t offset = u32(f, 10);
  const uint32_t infoSize = u32(f, 14);
  if (!(infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
        infoSize == 108 || infoSize == 124))
    return std::nullopt;
  if (f.size() < 14 + size_t{infoSize}) return std::nullopt;

  Header h;
  int64_t height = 0;
  uint32_t planes = 0;
  uint32_t clrUsed = 0;
  if (infoSize == 12) {
    h.width = static_cast<int16_t>(u16(f, 18));
    height = static_cast<int16_t>(u16(f, 20));
    planes = u16(f, 22);
    h.bits = u16(f, 24);
    h.tableEntry = 3;
  } else {
    h.width = static_cast<int32_t>(u32(f, 18));
    height = static_cast<int32_t>(u32(f, 22));
    planes = u16(f, 26);
    h.bits = u16(f, 28);
    h.compression = u32(f, 30);
    clrUsed = u32(f, 46);
  }
  if (planes != 1 || h.width <= 0 || height == 0) return std::nullopt;
  h.topDown = height < 0;
  h.height = height < 0 ? -height : height;
  if (h.width * h.height > kMaxBitmapPixels) return std::nullopt;

  const uint32_t b = h.bits;
  if (!(b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) return std::nullopt;
  const uint32_t c = h.compression;
  if (!(c == kRgb || (c == kRle8 && b == 8) || (c == kRle4 && b == 4) ||
        (c == kBitFields && (b == 16 || b == 32))))
    return std::nullopt;

  size_t end = 14 + size_t{infoSize};  // end of the header and its masks
  if (c == kBitFields) {
    // The three masks follow a 40-byte header, and lie inside longer ones;
    // the alpha mask is part of the headers of 56 bytes and more.
    if (infoSize == 40 || infoSize == 64) end = 14 + 40 + 12;
    if (f.size() < 14 + 40 + 12) return std::nullopt;
    if (!h.red.set(u32(f, 54)) || !h.green.set(u32(f, 58)) || !h.blue.set(u32(f, 62))) return std::nullopt;
    if (infoSize >= 56 && infoSize != 64) {
      if (!h.alpha.set(u32(f, 66))) return std::nullopt;
      h.hasAlpha = h.alpha.mask != 0;
    }
  } else if (b == 16) {  // 5 bits each, red highest
    h.red.set(0x7C00);
    h.green.set(0x03E0);
    h.blue.set(0x001F);
  } else {
    h.red.set(0x00FF0000);
    h.green.set(0x0000FF00);
    h.blue.set(0x000000FF);
  }

  if (b <= 8) {
    h.colours = clrUsed ? clrUsed : 1u << b;
    if (h.colours > 256) return std::nullopt;
    h.tableStart = end;
    end += h.colours * h.tableEntry;
    if (f.size() < end) return std::nullopt;  // colour table cut short
  }
  // The pixels start at the offset the file header gives, or right after
  // the colour table when the offset points inside the headers.
  h.dataStart = offset <= 0x7FFFFFFFu && offset > end ? offset : end;
  if (h.dataStart > f.size()) return std::nullopt;  // pixels past the end
  // Rows as they stand must all be there; run-length data gives at most 255
  // pixels for every two bytes. A picture larger than its data can give is
  // refused before it is allocated.
  const int64_t available = static_cast<int64_t>(f.size() - h.dataStart);
  if (c != kRle8 && c != kRle4 && (h.width * b + 31) / 32 * 4 * h.height > available) return std::nullopt;
  if ((c == kRle8 || c == kRle4) && h.width * h.height > 128 * available)
    return std::nullopt;
  return h;
}

// The colour table as pixels; indices past its end give black with no alpha,
// as the platform's reader gives them.
std::vector<uint32_t> colourTable(std::string_view f, const Header& h) {
  std::vector<uint32_t> table(256, 0);
  for (uint32_t i = 0; i < h.colours; ++i) {
    const size_t e = h.tableStart + i * h.tableEntry;
    table[i] = argb(0xFF, u8(f, e + 2), u8(f, e + 1), u8(f, e));
  }
  return table;
}

// Image row of the n-th row stored in the file.
size_t imageRow(const Header& h, int64_t n) { return static_cast<size_t>(h.topDown ? n : h.height - 1 - n); }

bool decodeRows(std::string_view f, const Header& h, Image& image) {
  const size_t stride = static_cast<size_t>((h.width * h.bits + 31) / 32 * 4);  // all there: see readHeader
  const std::vector<uint32_t> table = h.bits <= 8 ? colourTable(f, h) : std::vector<uint32_t>{};
  const size_t w = static_cast<size_t>(h.width);
  for (int64_t n = 0; n < h.height; ++n) {
    const unsigned char* row = reinterpret_cast<const unsigned char*>(f.data()) + h.dataStart + n * stride;
    uint32_t* out = image.pixels.data() + imageRow(h, n) * w;
    for (size_t x = 0; x < w; ++x) {
      uint32_t c;
      switch (h.bits) {
        case 1: out[x] = table[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: out[x] = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
        case 8: out[x] = table[row[x]]; break;
        case 16:
          c = row[2 * x] | uint32_t{row[2 * x + 1]} << 8;
          out[x] = argb(h.hasAlpha ? h.alpha(c) : 0xFF, h.red(c), h.green(c), h.blue(c));
          break;
        case 24: out[x] = argb(0xFF, row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default:
          c = row[4 * x] | uint32_t{row[4 * x + 1]} << 8 | uint32_t{row[4 * x + 2]} << 16 |
              uint32_t{row[4 * x + 3]} << 24;
          out[x] = argb(h.hasAlpha ? h.alpha(c) : 0xFF, h.red(c), h.green(c), h.blue(c));
      }
    }
  }
  return true;
}

// Run-length encoded pixels (8 or 4 bits). Every pixel must be written by a
// run and the stream must close with its end-of-picture mark: a run past the
// end of its line, a line ended early, a jump, a stream that ends before its
// mark or a mark before the last pixel are all refused.
bool decodeRunLength(std::string_view f, const Header& h, Image& image) {
  const std::vector<uint32_t> table = colourTable(f, h);
  const bool four = h.bits == 4;
  const int64_t w = h.width;
  size_t p = h.dataStart;
  const size_t size = f.size();
  int64_t x = 0, y = 0;  // position, in stored rows
  auto put = [&](uint32_t index) {
    image.pixels[imageRow(h, y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = table[index];
    ++x;
  };
  while (size - p >= 2) {
    const uint32_t count = u8(f, p);
    const uint32_t value = u8(f, p + 1);
    p += 2;
    if (count == 0 && value == 1)  // end of picture
      return y == h.height || (y == h.height - 1 && x == w);
    if (y == h.height) return false;  // anything but the mark after the last line
    if (count > 0) {                  // a run of one index (two alternating ones in 4 bits)
      if (count > w - x) return false;
      for (uint32_t i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
    } else if (value == 0) {  // end of line
      if (x != w) return false;
      x = 0;
      ++y;
    } else if (value == 2) {  // jump: leaves pixels out unless it goes nowhere
      if (size - p < 2 || u8(f, p) != 0 || u8(f, p + 1) != 0) return false;
      p += 2;
    } else {  // that many indices as they stand, padded to an even length
      const uint32_t n = value;
      const size_t bytes = four ? (n + 1) / 2 : n;
      if (n > w - x || size - p < bytes) return false;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t b = u8(f, p + (four ? i / 2 : i));
        put(four ? (i % 2 ? b & 0xF : b >> 4) : b);
      }
      p += bytes + (bytes % 2);
      if (p > size) p = size;
    }
  }
  return false;  // no end-of-picture mark
}

}  // namespace

std::optional<Image> decodeBitmap(std::string_view file) {
  const std::optional<Header> h = readHeader(file);
  if (!h) return std::nullopt;
  Image image;
  image.width = static_cast<int>(h->width);
  image.height = static_cast<int>(h->height);
  image.pixels.assign(static_cast<size_t>(h->width * h->height), 0);
  const bool ok = h->compression == kRle8 || h->compression == kRle4 ? decodeRunLength(file, *h, image)
                                                                      : decodeRows(file, *h, image);
  if (!ok) return std::nullopt;
  return image;
}

}  // namespace nav
