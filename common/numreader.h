#pragma once
// Reading numbers from the plan and position text files.
//
// Numbers are separated by any characters of code 0x20 or below (line ends
// included); a token is at most 64 characters; '.' is the decimal point; a
// Ctrl-Z (0x1A) ends the file; a read at the end of the file gives 0.

#include <optional>
#include <string>
#include <string_view>

namespace nav {

class NumberReader {
 public:
  // Reads the whole file (up to its first Ctrl-Z). Empty when it cannot be
  // opened or read whole; `error` then gets the system's error number.
  static std::optional<NumberReader> open(const std::string& path, int* error = nullptr);
  // Reads from text already in memory (up to its first Ctrl-Z).
  explicit NumberReader(std::string_view text);

  enum class Result { Number, EndOfFile, NotANumber };

  // Skips characters <= 0x20, then reads one token of at most 64 characters.
  // EndOfFile: nothing left, value 0. NotANumber: the token was consumed and
  // is not of the form [+-]? (digits ['.' digits?] | '.' digits)
  // ([eE][+-]?digits)?, or lies outside the double range; value 0.
  Result read(double& value);

  // Drops characters up to and including the next LF (a CR alone does not end
  // a line); at the end of the file it does nothing.
  void skipLine();

  bool atEnd() const { return pos_ >= text_.size(); }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// Parses a whole token of the number form above ('.' as decimal point).
// False (value untouched) when it is not such a number or lies outside the
// double range.
bool parsePointNumber(std::string_view token, double& value);

}  // namespace nav
