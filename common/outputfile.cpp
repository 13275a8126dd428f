#include "common/outputfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace nav {

namespace {

// Writes all of `data`; false (errno set) when a write fails, possibly after
// a part of it went out.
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

struct SplitPath {
  std::string dir;
  std::string base;
};

SplitPath splitPath(const std::string& path) {
  if (auto slash = path.rfind('/'); slash != std::string::npos)
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
  return {".", path};
}

// The temporary files of `base` are named ".<base>.XXXXXX", the six last
// characters chosen by mkstemp.
bool isTemporaryOf(const char* entry, const std::string& base) {
  const size_t n = std::strlen(entry);
  if (n != base.size() + 8 || entry[0] != '.' || entry[base.size() + 1] != '.') return false;
  if (std::memcmp(entry + 1, base.data(), base.size()) != 0) return false;
  for (size_t i = n - 6; i < n; ++i) {
    const char c = entry[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Removes the temporary files of `base` that a killed program left behind.
// A writer holds a lock on its temporary file until it is renamed into place,
// so one that is being written is left alone.
void removeStaleTemporaries(const SplitPath& p) {
  DIR* dir = ::opendir(p.dir.c_str());
  if (!dir) return;
  const int dfd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    if (!isTemporaryOf(e->d_name, p.base)) continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dfd, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// Opens for writing without waiting for a pipe's reader; once open, a pipe is
// written with waiting writes.
int openNotWaiting(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A pipe or a character device: written in place.
bool writeInPlace(const std::string& path, std::string_view content, int& err) {
  const int fd = openNotWaiting(path, 0);
  if (fd < 0) {
    err = errno;
    return false;
  }
  const bool ok = writeAll(fd, content);
  if (!ok) err = errno;
  ::close(fd);
  return ok;
}

bool renameIntoPlace(const std::string& path, std::string_view content, int& err) {
  const SplitPath p = splitPath(path);
  removeStaleTemporaries(p);
  const std::string tmpl = p.dir + "/." + p.base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    err = errno;
    return false;
  }
  // Held until the file is renamed into place: see removeStaleTemporaries.
  ::flock(fd, LOCK_EX);
  // Keep the permissions an ordinary new file would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  const bool ok = writeAll(fd, content);
  if (ok && ::rename(name.data(), path.c_str()) == 0) {
    ::close(fd);
    return true;
  }
  err = errno;
  ::unlink(name.data());
  ::close(fd);
  return false;
}

}  // namespace

bool replaceFileAtomically(const std::string& path, std::string_view content, int* error) {
  int unused;
  int& err = error ? *error : unused;
  err = 0;
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) {
      err = errno;
      return false;
    }
    return renameIntoPlace(path, content, err);
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // A link to nothing: replaced by the file, as a missing name would be.
    if (S_ISLNK(link.st_mode) && errno == ENOENT) return renameIntoPlace(path, content, err);
    err = errno;
    return false;
  }
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return writeInPlace(path, content, err);
  if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
    return false;
  }
  // A file that may not be written is left alone, as opening it would fail.
  if (::access(path.c_str(), W_OK) != 0) {
    err = errno;
    return false;
  }
  if (!S_ISLNK(link.st_mode)) return renameIntoPlace(path, content, err);
  // Through a link: the target is replaced, the link stays.
  char* target = ::realpath(path.c_str(), nullptr);
  if (!target) {
    err = errno;
    return false;
  }
  const std::string resolved = target;
  std::free(target);
  return renameIntoPlace(resolved, content, err);
}

int openOutputStream(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  return openNotWaiting(path, O_CREAT | O_TRUNC);
}

std::optional<std::string> writeOutputFile(const std::string& path, std::string_view bytes) {
  int error = 0;
  if (replaceFileAtomically(path, bytes, &error)) return std::nullopt;
  if (error == ENXIO) return std::string("a FIFO with no reader");
  if (error == EISDIR) return std::string("a folder");
  if (error == EINVAL) return std::string("not a file, a FIFO or a character device");
  return std::string(std::strerror(error));
}

std::string outputErrorText(int error) {
  if (error == ENXIO) return "a pipe that no program reads";
  return std::strerror(error);
}

}  // namespace nav
