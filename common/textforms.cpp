#include "common/textforms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace nav {

namespace {

// The decimal expansion of a finite magnitude to 18 significant digits:
// value = d[0].d[1]d[2]...d[17] x 10^exp. Zero is all zeros with exp 0.
// Every text form starts from it and rounds it at the digit it wants.
struct Digits {
  char d[18];
  int exp;

  // Digit i of the expansion; the digits before the first and after the 18th
  // are zeros.
  char at(int i) const { return i >= 0 && i < 18 ? d[i] : '0'; }

  // Keeps the first `keep` digits, rounding half-up: a 5 or more in the next
  // digit rounds away from zero. keep <= 0 rounds at a place above the first
  // digit; a carry out of the first digit raises the exponent.
  void roundTo(int keep) {
    if (keep >= 18) return;
    bool up = keep >= 0 && d[keep] >= '5';
    for (int i = keep < 0 ? 0 : keep; i < 18; ++i) d[i] = '0';
    if (!up) {
      if (keep <= 0) exp = 0;  // nothing left: zero
      return;
    }
    int i = keep - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {  // all nines, or keep == 0: the next power of ten
      d[0] = '1';
      ++exp;
    }
  }
};

// The correctly rounded 18-digit expansion of |v| (v finite).
Digits expand(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
  // buf holds "d.ddddddddddddddddde[+-]xx[x]"
  Digits x;
  x.d[0] = buf[0];
  for (int i = 1; i < 18; ++i) x.d[i] = buf[i + 1];
  std::from_chars(buf[20] == '+' ? buf + 21 : buf + 20, r.ptr, x.exp);
  return x;
}

// The first `keep` significant digits of |v| (v finite), rounded once from the
// exact binary value, half-up. The 18-digit expansion decides every case but
// one: when its digits after the kept ones read 5 then zeros, the exact value
// may lie just below the half, on it or just above, and only the exact digits
// tell. Half-up then needs just the first digit dropped.
Digits expandRounded(double v, int keep) {
  Digits x = expand(v);
  bool ambiguous = keep >= 0 && keep < 18 && x.d[keep] == '5';
  for (int i = keep + 1; ambiguous && i < 18; ++i) ambiguous = x.d[i] == '0';
  if (ambiguous) {
    // A double's exact decimal expansion has at most 767 significant digits:
    // 780 decimals after the first digit print it whole, without rounding.
    char buf[800];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 780);
    const char* e = std::find(buf, r.ptr, 'e');
    x.d[0] = buf[0];
    for (int i = 1; i < 18; ++i) x.d[i] = buf[i + 1];  // truncated, not rounded
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, x.exp);
  }
  x.roundTo(keep);
  return x;
}

// "+Inf", "-Inf" or "Nan" for a value that is not finite.
const char* specialText(double v) {
  if (std::isnan(v)) return "Nan";
  return std::signbit(v) ? "-Inf" : "+Inf";
}

std::string padLeft(std::string s, int w) {
  if (static_cast<int>(s.size()) < w) s.insert(0, w - s.size(), ' ');
  return s;
}

// Negative and not zero (negative zero has no sign); tests the sign bit so
// that no comparison touches the floating-point flags.
bool negative(double v) { return std::signbit(v) && v != 0; }

}  // namespace

std::string formatDefault(double v) {
  if (!std::isfinite(v)) return padLeft(specialText(v), 23);
  Digits x = expandRounded(v, 15);
  std::string s;
  s.reserve(23);
  s += negative(v) ? '-' : ' ';
  s += x.d[0];
  s += '.';
  s.append(x.d + 1, 14);
  s += 'E';
  s += x.exp < 0 ? '-' : '+';
  int e = std::abs(x.exp);
  s += static_cast<char>('0' + e / 1000 % 10);
  s += static_cast<char>('0' + e / 100 % 10);
  s += static_cast<char>('0' + e / 10 % 10);
  s += static_cast<char>('0' + e % 10);
  return s;
}

std::string formatFixed(double v, int w, int d) {
  if (!std::isfinite(v)) return padLeft(specialText(v), w);
  if (d < 0) d = 0;
  Digits x = expand(v);
  x.roundTo(x.exp + d + 1);  // the last digit kept has the place 10^-d
  std::string s;
  if (negative(v)) s += '-';
  if (x.exp < 0) {
    s += '0';
  } else {
    for (int i = 0; i <= x.exp; ++i) s += x.at(i);
  }
  if (d > 0) {
    s += '.';
    for (int k = 1; k <= d; ++k) s += x.at(x.exp + k);
  }
  return padLeft(std::move(s), w);
}

std::string realToText(double v, char sep) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return std::signbit(v) ? "-INF" : "INF";
  if (v == 0) return "0";
  Digits x = expandRounded(v, 15);
  int n = 15;  // significant digits without the trailing zeros
  while (n > 1 && x.d[n - 1] == '0') --n;
  std::string s;
  if (negative(v)) s += '-';
  if (x.exp < -5 || x.exp >= 15) {
    s += x.d[0];
    if (n > 1) {
      s += sep;
      s.append(x.d + 1, n - 1);
    }
    s += 'E';
    if (x.exp < 0) s += '-';
    s += std::to_string(std::abs(x.exp));
  } else if (x.exp >= 0) {
    s.append(x.d, x.exp + 1);
    if (n > x.exp + 1) {
      s += sep;
      s.append(x.d + x.exp + 1, n - x.exp - 1);
    }
  } else {
    s += '0';
    s += sep;
    s.append(-x.exp - 1, '0');
    s.append(x.d, n);
  }
  return s;
}

}  // namespace nav
