#include "common/fpfault.h"

#include <fenv.h>

#include <cmath>
#include <limits>

namespace nav {

void fpThrowIfRaised(int flags) {
  if (flags & FE_DIVBYZERO) throw ClickError(kDivisionByZero);
  if (flags & FE_OVERFLOW) throw ClickError(kOverflow);
  if (flags & FE_INVALID) throw ClickError(kInvalidOperation);
}

bool fpEnsureDefaultMode() {
#if defined(__GLIBC__)
  const bool traps = fegetexcept() != 0;
#else
  const bool traps = false;
#endif
  const bool rounding = std::fegetround() != FE_TONEAREST;
  if (!traps && !rounding) return true;
#if defined(__GLIBC__)
  if (traps) fedisableexcept(FE_ALL_EXCEPT);
#endif
  if (rounding) std::fesetround(FE_TONEAREST);
  return false;
}

int32_t roundEven(double v) {
  // nearbyint rounds in the current mode (to nearest, halves to even) without
  // touching the inexact flag.
  double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) std::feraiseexcept(FE_INVALID);
  fpCheck(r);
  return static_cast<int32_t>(r);
}

}  // namespace nav
