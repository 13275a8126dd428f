#pragma once
// Reading a whole file of the working folder, for every file reader of both
// programs. Plain system calls, so that no failure can escape as an
// exception: a folder where a file is expected, something that is not a
// plain file (a pipe, a device), a file that cannot be opened, or a read
// error half-way all come back as a failure with the system's error number.

#include <string>

namespace nav {

struct FileBytes {
  std::string bytes;
  int error = 0;  // 0 when the whole file was read; else an errno value
  bool ok() const { return error == 0; }
};

// Reads the file whole, or its first `limit` bytes when it is longer (a
// reader that uses only the start of a file: it then sees size() == limit).
FileBytes readWholeFile(const std::string& path, size_t limit = static_cast<size_t>(-1));

}  // namespace nav
