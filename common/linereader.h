#pragma once
// Reading a file a user hands over line by line, in bounded memory whatever
// the file: a plain file only, opened without blocking (a pipe or a device in
// its place is refused at once rather than waited on), read in blocks, and
// each line capped at a length the caller gives.

#include <string>
#include <vector>

namespace nav {

class LineReader {
 public:
  // Opens `path`. error() is 0 for a plain file that could be opened, else an
  // errno value: the system's, EISDIR for a folder, EINVAL for anything else
  // that is not a plain file (a pipe, a device, a socket).
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  int error() const { return error_; }

  enum class Result {
    Line,       // `line` holds the next line, without its LF nor a CR before it
    End,        // no more lines
    TooLong,    // more than maxLength bytes before the line end; nothing more is read
    ReadError,  // error() says why
  };
  // The next line; a last line without a LF counts as a line.
  Result next(std::string& line, size_t maxLength);

 private:
  bool fill();  // reads the next block; false at the end or on an error

  int fd_ = -1;
  int error_ = 0;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;  // the bytes of buffer_ not handed out yet
  bool done_ = false;           // the end was reached, or an error or a long line stopped the reading
};

}  // namespace nav
