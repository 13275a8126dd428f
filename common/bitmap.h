#pragma once
// Decoding a Windows bitmap file (.bmp) held in memory.
//
// Headers of 12 (OS/2 1.x), 40, 52, 56, 64 (OS/2 2.x), 108 and 124 bytes; 1, 4
// and 8 bits per pixel with a colour table, 16, 24 and 32 bits; uncompressed,
// run-length encoded (8 and 4 bits) or with bit-field masks (16 and 32 bits).
// Bottom-up and top-down rows.
//
// A file is accepted only when every pixel of the picture comes from it: a
// file cut short, a pixel offset past its end, a colour table cut short, a
// run-length stream that ends early, leaves pixels out, runs past the end of
// a line or jumps out of the picture are all refused. So a picture is never
// drawn with pixels that were not read.

#include <optional>
#include <string_view>

#include "common/canvas.h"

namespace nav {

// The largest picture accepted, in pixels (8192 x 8192, 256 MB once decoded):
// beyond it a header is taken as damaged rather than allocated.
inline constexpr long long kMaxBitmapPixels = 8192LL * 8192LL;

// 0xAARRGGBB pixels, top row first: colour-table and 16/24/32-bit pixels are
// opaque; bit-field pictures with an alpha mask carry their alpha; an index
// past the end of the colour table is 0 (black, no alpha). Empty
// when the bytes are not a bitmap that decodes completely.
std::optional<Image> decodeBitmap(std::string_view file);

}  // namespace nav
