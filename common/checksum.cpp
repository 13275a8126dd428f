/*
 * Hashes bytes with 64-bit FNV-1a, one xor and multiply per byte, and prints the hash as sixteen
 * zero-padded lower-case hexadecimal digits.
 */
#include "common/checksum.h"

#include <cstdio>

namespace nav {

uint64_t fnv1a64(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string checksumText(std::string_view bytes) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
  return text;
}

}  // namespace nav
