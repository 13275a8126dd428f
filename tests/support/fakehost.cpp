/*
 * Reads or writes a whole file as raw bytes, in binary mode so line endings stay unchanged on
 * every platform.
 */
#include "fakehost.h"

#include <fstream>
#include <sstream>

namespace navsim::testing {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace navsim::testing
