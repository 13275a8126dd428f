#include "navsim/core/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace navsim {
namespace {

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

}  // namespace

TextFile::~TextFile() {
  close();
  release();
}

void TextFile::assign(const std::string& name) {
  if (name != name_) release();
  name_ = name;
}

void TextFile::rewrite() {
  close();
  if (!bound()) return;
  fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void TextFile::write(std::string_view text) {
  if (fd_ < 0) return;
  buffer_.append(text);
}

void TextFile::flush() {
  if (fd_ < 0) return;
  writeAll(fd_, buffer_);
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
  if (wholeFd_ < 0) {
    wholeFd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (wholeFd_ < 0) return;  // tried again at the next call
    wholeSizeKnown_ = false;
  }
  if (!pwriteAll(wholeFd_, content)) return;
  if (!wholeSizeKnown_ || wholeSize_ != content.size()) {
    if (::ftruncate(wholeFd_, static_cast<off_t>(content.size())) == 0) {
      wholeSize_ = content.size();
      wholeSizeKnown_ = true;
    }
  }
}

bool TextFile::replaceAtomically(std::string_view content) {
  if (!bound()) return false;
  return replaceFileAtomically(name_, content);
}

void TextFile::release() {
  if (wholeFd_ >= 0) ::close(wholeFd_);
  wholeFd_ = -1;
  wholeSizeKnown_ = false;
}

bool replaceFileAtomically(const std::string& path, std::string_view content) {
  // A file that may not be written is left alone, as opening it would fail.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && ::access(path.c_str(), W_OK) != 0) return false;
  std::string dir = ".";
  std::string base = path;
  if (auto slash = path.rfind('/'); slash != std::string::npos) {
    dir = path.substr(0, slash == 0 ? 1 : slash);
    base = path.substr(slash + 1);
  }
  std::string tmpl = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  // Keep the permissions an ordinary new file would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = writeAll(fd, content);
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(name.data(), path.c_str()) == 0) return true;
  ::unlink(name.data());
  return false;
}

}  // namespace navsim
