#include "navsim/core/textfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace navsim {
namespace {

// Writes all of `data`; false (errno set) when a write fails, possibly after
// a part of it went out.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool pwriteAll(int fd, std::string_view data) {
  off_t off = 0;
  while (!data.empty()) {
    ssize_t n = ::pwrite(fd, data.data(), data.size(), off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
    off += n;
  }
  return true;
}

// Opening for writing never waits: a pipe in place of a file fails at once.
constexpr int kWriteFlags = O_WRONLY | O_CLOEXEC | O_NONBLOCK;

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

}  // namespace

std::string WriteWarnings::message(const std::string& fileName, int error) {
  return "Impossible d'écrire le fichier " + fileName + " : " + std::strerror(error);
}

void WriteWarnings::say(const std::string& fileName, int error) {
  last = message(fileName, error);
  if (stream) {
    std::fprintf(stream, "%s\n", last.c_str());
    std::fflush(stream);
  }
  if (listener) listener(last);
}

TextFile::~TextFile() {
  close();
  release();
}

void TextFile::assign(const std::string& name) {
  if (name != name_) release();
  name_ = name;
}

void TextFile::failed(int error) {
  if (failing_) return;
  failing_ = true;
  if (warnings_) warnings_->say(name_, error);
}

void TextFile::rewrite() {
  close();
  if (!bound()) return;
  fd_ = ::open(name_.c_str(), kWriteFlags | O_CREAT | O_TRUNC, 0644);
  flushed_ = 0;
  if (fd_ < 0) failed(errno);
}

void TextFile::write(std::string_view text) {
  if (fd_ < 0) return;
  buffer_.append(text);
}

void TextFile::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  if (writeAll(fd_, buffer_)) {
    flushed_ += static_cast<long long>(buffer_.size());
    succeeded();
  } else {
    const int error = errno;
    // Whatever part went out is taken back, and the next piece goes where
    // this one began.
    if (::ftruncate(fd_, static_cast<off_t>(flushed_)) == 0) ::lseek(fd_, static_cast<off_t>(flushed_), SEEK_SET);
    failed(error);
  }
  buffer_.clear();
}

void TextFile::close() {
  if (fd_ < 0) return;
  flush();
  ::close(fd_);
  fd_ = -1;
}

void TextFile::rewriteWhole(std::string_view content) {
  if (!bound()) return;
  if (wholeFd_ < 0 || wholeSize_ != content.size()) {
    release();
    // A plain file of the right length is rewritten in place from the start.
    const int fd = ::open(name_.c_str(), kWriteFlags);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) == content.size()) {
      wholeFd_ = fd;
      wholeSize_ = content.size();
    } else {
      if (fd >= 0) ::close(fd);
      int error = 0;
      if (!replaceFileAtomically(name_, content, &error)) {
        failed(error);
        return;
      }
      succeeded();
      wholeFd_ = ::open(name_.c_str(), kWriteFlags);
      wholeSize_ = content.size();
      return;
    }
  }
  if (pwriteAll(wholeFd_, content))
    succeeded();
  else
    failed(errno);
}

bool TextFile::replaceAtomically(std::string_view content) {
  if (!bound()) return false;
  int error = 0;
  if (!replaceFileAtomically(name_, content, &error)) {
    failed(error);
    return false;
  }
  succeeded();
  return true;
}

void TextFile::release() {
  if (wholeFd_ >= 0) ::close(wholeFd_);
  wholeFd_ = -1;
  wholeSize_ = 0;
}

bool replaceFileAtomically(const std::string& path, std::string_view content, int* error) {
  int unused;
  int& err = error ? *error : unused;
  err = 0;
  // A file that may not be written is left alone, as opening it would fail.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && ::access(path.c_str(), W_OK) != 0) {
    err = errno;
    return false;
  }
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
  bool ok = writeAll(fd, content);
  if (ok && ::rename(name.data(), path.c_str()) == 0) {
    ::close(fd);
    return true;
  }
  err = errno;
  ::unlink(name.data());
  ::close(fd);
  return false;
}

}  // namespace navsim
