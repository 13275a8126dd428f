#include "navsim/core/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

std::string WriteWarnings::message(const std::string& fileName, int error) {
  return "Impossible d'écrire le fichier " + fileName + " : " + nav::outputErrorText(error);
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
      // Kept open for the next contents when it is a plain file; a pipe or
      // a device is written in place each time, as above.
      const int kept = ::open(name_.c_str(), kWriteFlags);
      if (kept >= 0 && ::fstat(kept, &st) == 0 && S_ISREG(st.st_mode)) {
        wholeFd_ = kept;
        wholeSize_ = content.size();
      } else if (kept >= 0) {
        ::close(kept);
      }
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

}  // namespace navsim
