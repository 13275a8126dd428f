#pragma once
// Text forms of reals.
//
// Files: the default form and the fixed form w:d, always with a point.
// Readouts: realToText, the general form with at most 15 significant digits
// and the user's decimal separator.
//
// Halves round away from zero. The default form and the readout form round
// the exact binary value once to 15 significant digits; the fixed form rounds
// the value's 18-digit decimal expansion at its last decimal.

#include <string>

namespace nav {

// 23 characters: sign (blank for zero and positive values, '-' for negative
// ones), one digit, '.', 14 digits, 'E', exponent sign, 4 exponent digits.
// 47.33 -> " 4.73300000000000E+0001"; -121.89 -> "-1.21890000000000E+0002".
// +Inf, -Inf and NaN are "+Inf", "-Inf", "Nan" right-justified in 23.
std::string formatDefault(double v);

// Fixed form w:d: '-' if negative (also when it rounds to zero; negative zero
// has no sign), integer digits without leading zeros (a single 0 below 1),
// for d > 0 a point and d decimals, right-justified in w (never cut).
// +Inf, -Inf and NaN are "+Inf", "-Inf", "Nan" right-justified in w.
std::string formatFixed(double v, int w, int d);

// General form: at most 15 significant digits, no trailing zeros, no trailing
// separator, `sep` as decimal separator; scientific ("1E-7", "-2.5E-6",
// "1.5E20") when the rounded value is below 0.00001 (zero excepted) or has
// more than 15 digits before the separator. Zero and negative zero are "0";
// infinities and NaN are "INF", "-INF", "NAN".
std::string realToText(double v, char sep);

}  // namespace nav
