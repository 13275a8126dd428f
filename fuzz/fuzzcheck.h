#pragma once
// What the fuzz targets share: a check that stops the program where an
// expectation fails (the fuzzing engine and the replay both take that as a
// fault), and a working folder of their own for the targets that read and
// write the programs' files.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace fuzz {

// Moves into a fresh temporary folder once per process.
void enterScratchFolder();

// Writes `data` to `name` in the current folder.
void writeFile(const char* name, std::string_view data);

// Reads `name` whole; `found` false when it is missing.
std::string readFile(const char* name, bool* found = nullptr);

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
