#pragma once
// A file's checksum, to tell whether it changed since it was last seen: the
// 64-bit FNV-1a hash of its bytes, written as 16 hexadecimal digits. Not a
// defence against a forger, only against a mistake.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nav {

uint64_t fnv1a64(std::string_view bytes);

// fnv1a64 as 16 lower-case hexadecimal digits.
std::string checksumText(std::string_view bytes);

}  // namespace nav
