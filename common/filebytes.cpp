/*
 * Reads a regular file whole into memory, up to a byte limit, and reports an errno code instead of
 * bytes when it fails.
 */
#include "common/filebytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace nav {

FileBytes readWholeFile(const std::string& path, size_t limit) {
  FileBytes result;
  // Not blocking: a pipe in place of the file must not hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    result.error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    result.error = EINVAL;
  } else {
    // Reserving at most the limit keeps a huge reported size from allocating more than will be
    // read.
    if (st.st_size > 0) result.bytes.reserve(std::min(static_cast<size_t>(st.st_size), limit));
    char buf[1 << 16];
    while (result.bytes.size() < limit) {
      // Each read asks for no more than remains under the limit, so a longer file stops at exactly
      // limit bytes.
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - result.bytes.size()));
      if (n < 0) {
        if (errno == EINTR) continue;
        result.error = errno;
        break;
      }
      if (n == 0) break;
      result.bytes.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  // On any error the bytes are emptied, so a caller gets either everything read or nothing.
  if (result.error) result.bytes.clear();
  return result;
}

}  // namespace nav
