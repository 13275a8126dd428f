#include "common/numreader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "common/filebytes.h"
#include "common/fpfault.h"

namespace nav {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kMaxToken = 64;

bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text up to its first Ctrl-Z.
std::string_view beforeCtrlZ(std::string_view text) {
  size_t z = text.find(kCtrlZ);
  return z == std::string_view::npos ? text : text.substr(0, z);
}

// True when s is [+-]? (digits ['.' digits?] | '.' digits) ([eE][+-]?digits)?.
bool hasNumberForm(std::string_view s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < n && isDigit(s[i])) ++i, ++intDigits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

// Slow path for a number out of from_chars' range, which does not tell an
// overflow from an underflow: strtod in the "C" locale gives infinity for the
// first and zero or a subnormal for the second. The guard keeps the overflow
// flag it raises away from the caller's fault check.
bool parseOutOfRange(std::string_view s, double& value) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  FpFlagsGuard guard;
  std::string text(s);
  double v = strtod_l(text.c_str(), nullptr, cLocale);
  if (std::isinf(v)) return false;
  value = v;
  return true;
}

}  // namespace

bool parsePointNumber(std::string_view token, double& value) {
  if (!hasNumberForm(token)) return false;
  std::string_view s = token;
  if (s[0] == '+') s.remove_prefix(1);  // from_chars takes no '+'
  double v;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return parseOutOfRange(s, value);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  value = v;
  return true;
}

NumberReader::NumberReader(std::string_view text) : text_(beforeCtrlZ(text)) {}

std::optional<NumberReader> NumberReader::open(const std::string& path, int* error) {
  FileBytes file = readWholeFile(path);
  if (error) *error = file.error;
  if (!file.ok()) return std::nullopt;
  return NumberReader(file.bytes);
}

NumberReader::Result NumberReader::read(double& value) {
  value = 0;
  while (pos_ < text_.size() && isSeparator(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return Result::EndOfFile;
  size_t start = pos_;
  while (pos_ < text_.size() && pos_ - start < kMaxToken && !isSeparator(text_[pos_])) ++pos_;
  std::string_view token(text_.data() + start, pos_ - start);
  return parsePointNumber(token, value) ? Result::Number : Result::NotANumber;
}

void NumberReader::skipLine() {
  size_t lf = text_.find('\n', pos_);
  pos_ = lf == std::string::npos ? text_.size() : lf + 1;
}

}  // namespace nav
