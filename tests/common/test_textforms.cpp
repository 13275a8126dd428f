#include "common/textforms.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

namespace nav {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct DefaultCase {
  double v;
  const char* text;
};

TEST(FormatDefault, Table) {
  const DefaultCase cases[] = {
      {47.33, " 4.73300000000000E+0001"},
      {-121.89, "-1.21890000000000E+0002"},
      {0.0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {1.0, " 1.00000000000000E+0000"},
      {0.001, " 1.00000000000000E-0003"},
      {-2.5e-7, "-2.50000000000000E-0007"},
      // 15 significant digits, the 16th rounds half-up
      {0.1 + 0.2, " 3.00000000000000E-0001"},
      {1.234567890123456, " 1.23456789012346E+0000"},
      {1.234567890123449, " 1.23456789012345E+0000"},
      // carry into a new leading digit raises the exponent
      {9.999999999999999, " 1.00000000000000E+0001"},
      {-99999999999999.99, "-1.00000000000000E+0014"},
      // rounded once from the exact value: 396.67352600695249975... lies below
      // the half although its 18-digit expansion ends in 500; 2^-22 and
      // 1000000000000005 are exact halves and round up
      {396.6735260069525, " 3.96673526006952E+0002"},
      {-396.6735260069525, "-3.96673526006952E+0002"},
      {0x1p-22, " 2.38418579101563E-0007"},
      {1000000000000005.0, " 1.00000000000001E+0015"},
      {1e300, " 1.00000000000000E+0300"},
      {1.7976931348623157e308, " 1.79769313486232E+0308"},
      {5e-324, " 4.94065645841247E-0324"},
      {kInf, "                   +Inf"},
      {-kInf, "                   -Inf"},
      {kNan, "                    Nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string s = formatDefault(c.v);
    EXPECT_EQ(s, c.text);
    EXPECT_EQ(s.size(), 23u);
  }
}

struct FixedCase {
  double v;
  int w, d;
  const char* text;
};

TEST(FormatFixed, Table) {
  const FixedCase cases[] = {
      {1.0, 10, 3, "     1.000"},
      {47.0, 3, 3, "47.000"},  // longer than the field: nothing cut
      {59.0, 2, 2, "59.00"},
      {12.345, 7, 3, " 12.345"},
      {-121.89, 10, 3, "  -121.890"},
      {0.5, 6, 3, " 0.500"},  // a single 0 below 1
      {123.456, 0, 0, "123"},
      {7.0, 3, 0, "  7"},
      // negative values keep their sign when they round to zero; -0 has none
      {-0.0001, 10, 3, "    -0.000"},
      {-0.0, 10, 3, "     0.000"},
      {0.0, 10, 3, "     0.000"},
      {-0.0, 3, 0, "  0"},
      {-0.4, 3, 0, " -0"},
      // halves round away from zero, decided on the 18-digit expansion
      {0.0005, 8, 3, "   0.001"},
      {-0.0005, 8, 3, "  -0.001"},
      {2.5, 4, 0, "   3"},
      {-2.5, 4, 0, "  -3"},
      {0.5, 1, 0, "1"},
      {0.125, 8, 2, "    0.13"},
      // just below the half, but its 18 digits are the half: 0.0194999999999999999722
      // -> 0.0195000000000000000
      {0.0195, 8, 3, "   0.020"},
      {0.1245, 8, 3, "   0.125"},
      // below the half in its 18 digits as well: 2.67499999999999982
      {2.675, 8, 2, "    2.67"},
      {1.0005, 8, 3, "   1.000"},  // 1.00049999999999994
      // the 18th digit is the last one that counts
      {0.1 + 0.2, 20, 17, " 0.30000000000000004"},
      {0.1 + 0.2, 22, 20, "0.30000000000000004400"},
      {0.1, 23, 20, " 0.10000000000000000600"},
      // carry into a new integer digit
      {9.9996, 8, 3, "  10.000"},
      {999.9995, 8, 3, "1000.000"},  // 999.999500000000012...
      {99.995, 6, 2, "100.00"},      // 99.9950000000000045
      {0.96, 3, 0, "  1"},
      // large values: digits past the 18th are zeros
      {1e20, 10, 3, "100000000000000000000.000"},
      {123456789012345678901.0, 1, 0, "123456789012345684000"},
      {-1.5e18, 1, 1, "-1500000000000000000.0"},
      {kInf, 10, 3, "      +Inf"},
      {-kInf, 10, 3, "      -Inf"},
      {kNan, 10, 3, "       Nan"},
      {kNan, 2, 3, "Nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " in " << c.w << ":" << c.d);
    EXPECT_EQ(formatFixed(c.v, c.w, c.d), c.text);
  }
}

struct ReadoutCase {
  double v;
  char sep;
  const char* text;
};

TEST(RealToText, Table) {
  const ReadoutCase cases[] = {
      {0.0, '.', "0"},
      {-0.0, ',', "0"},
      {2.0, ',', "2"},
      {-7.0, '.', "-7"},
      {123.456, '.', "123.456"},
      {-0.5, '.', "-0.5"},
      {125.5 - 120, ',', "5,5"},
      {125.5 - 120, '.', "5.5"},
      {1.57079632675 * 180 / 3.1415926535, ',', "90"},
      {6.2831852 * 180 / 3.1415926535, '.', "359.999993869352"},
      {0.1 + 0.2, '.', "0.3"},
      {1.0 / 3, ',', "0,333333333333333"},
      {2.0 / 3, '.', "0.666666666666667"},
      // plain notation from 0.00001 up to 15 digits before the separator
      {0.00001, '.', "0.00001"},
      {0.000012345, ',', "0,000012345"},
      {-0.00001, '.', "-0.00001"},
      {123456789012345.6, '.', "123456789012346"},
      {100000000000000.0, '.', "100000000000000"},
      // scientific below that or from 16 digits on
      {0.0000099999, '.', "9.9999E-6"},
      {1e-7, '.', "1E-7"},
      {-2.5e-6, ',', "-2,5E-6"},
      {-2.5e-6, '.', "-2.5E-6"},
      {1e15, '.', "1E15"},
      {999999999999999.9, '.', "1E15"},  // rounds to 15 digits first
      {1.5e20, '.', "1.5E20"},
      {-1.5e20, ',', "-1,5E20"},
      {1.23456789012345678e100, '.', "1.23456789012346E100"},
      {5e-324, '.', "4.94065645841247E-324"},
      // rounding to 15 digits can bring a value up to 0.00001
      {0.000009999999999999999, '.', "0.00001"},
      // rounded once from the exact value, as in the default form
      {396.6735260069525, ',', "396,673526006952"},
      {-396.6735260069525, '.', "-396.673526006952"},
      {0x1p-22, '.', "2.38418579101563E-7"},
      {1000000000000005.0, '.', "1.00000000000001E15"},
      {kInf, '.', "INF"},
      {-kInf, '.', "-INF"},
      {kNan, '.', "NAN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(realToText(c.v, c.sep), c.text);
  }
}

// The forms are written in the middle of a run whose fault check reads the
// floating-point flags: formatting must leave them as they were.
TEST(TextForms, LeaveFaultFlagsClear) {
  std::feclearexcept(FE_ALL_EXCEPT);
  for (double v : {0.0, -0.0, 47.33, 1e300, 5e-324, kInf, -kInf, kNan}) {
    formatDefault(v);
    formatFixed(v, 10, 3);
    realToText(v, '.');
  }
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

}  // namespace
}  // namespace nav
