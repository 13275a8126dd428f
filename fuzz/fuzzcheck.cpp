#include "fuzzcheck.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

void enterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  // In memory where it can be: a disk file system flushes files replaced by a
  // rename or truncated, which would slow each input down to milliseconds.
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  std::string pattern = (base / "navfuzz-XXXXXX").string();
  FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
  std::filesystem::current_path(pattern);
  // The folder goes when the process ends normally.
  static const std::string dir = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
  });
}

void writeFile(const char* name, std::string_view data) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  FUZZ_CHECK(out.good());
}

std::string readFile(const char* name, bool* found) {
  std::ifstream in(name, std::ios::binary);
  if (found) *found = static_cast<bool>(in);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
