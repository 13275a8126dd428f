#include "common/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace nav {

namespace {

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string systemError() { return std::strerror(errno); }

std::optional<std::string> replace(const std::string& path, std::string_view bytes) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string tmpl = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return systemError();
  // The permissions an ordinary new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::optional<std::string> problem;
  if (!writeAll(fd, bytes) || ::close(fd) != 0 || ::rename(name.data(), path.c_str()) != 0) {
    problem = systemError();
    ::unlink(name.data());
  }
  return problem;
}

}  // namespace

std::optional<std::string> writeOutputFile(const std::string& path, std::string_view bytes) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return systemError();
    // A dangling symbolic link is replaced like a missing file.
    return replace(path, bytes);
  }
  if (S_ISREG(st.st_mode)) {
    // Through a symbolic link, the file it points to is replaced, not the link.
    std::string target = path;
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (!resolved) return systemError();
      target = resolved;
      std::free(resolved);
    }
    if (::access(target.c_str(), W_OK) != 0) return systemError();
    return replace(target, bytes);
  }
  if (S_ISDIR(st.st_mode)) return std::string("a folder");
  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) return std::string("not a file, a FIFO or a character device");
  // Not blocking: a FIFO that nobody reads fails at once (ENXIO).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENXIO && S_ISFIFO(st.st_mode) ? std::string("a FIFO with no reader") : systemError();
  // Then the writes wait for the reader as any writer to a pipe does.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::optional<std::string> problem;
  if (!writeAll(fd, bytes)) problem = systemError();
  ::close(fd);
  return problem;
}

}  // namespace nav
