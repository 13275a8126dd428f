#include "common/linereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nav {

namespace {
constexpr size_t kBlock = 1 << 16;
}

LineReader::LineReader(const std::string& path) {
  // Not blocking: opening a pipe with no writer would wait for one.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0)
    error_ = errno;
  else if (S_ISDIR(st.st_mode))
    error_ = EISDIR;
  else if (!S_ISREG(st.st_mode))
    error_ = EINVAL;
  if (error_) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  buffer_.resize(kBlock);
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::fill() {
  if (done_ || fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error_ = errno;
      done_ = true;
      return false;
    }
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }
}

LineReader::Result LineReader::next(std::string& line, size_t maxLength) {
  line.clear();
  if (fd_ < 0) return error_ ? Result::ReadError : Result::End;
  bool any = false;  // a byte of this line was seen
  for (;;) {
    if (begin_ == end_ && !fill()) {
      if (error_) return Result::ReadError;
      if (!any) return Result::End;
      break;  // a last line without a line end
    }
    any = true;
    const char* from = buffer_.data() + begin_;
    const void* lf = std::memchr(from, '\n', end_ - begin_);
    const size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - from) : end_ - begin_;
    // One byte more than the cap for the CR of a CRLF line end.
    if (line.size() + take > maxLength + 1) {
      done_ = true;
      begin_ = end_;
      return Result::TooLong;
    }
    line.append(from, take);
    begin_ += take;
    if (lf) {
      ++begin_;
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > maxLength) {
    done_ = true;
    begin_ = end_;
    return Result::TooLong;
  }
  return Result::Line;
}

}  // namespace nav
