#pragma once
// Floating-point faults of a click.
//
// The runs report an invalid operation, a division by zero or an overflow in
// their own arithmetic as an error that ends the click. They detect it with the
// IEEE exception flags: the flags are cleared when a click starts, and checked
// (fpCheck) after each step of the run before anything of that step becomes
// visible. Toolkit code called in between must leave the flags as it found
// them (FpFlagsGuard).

#include <cfenv>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace nav {

// An error that ends a click with the standard error box showing message().
class ClickError : public std::runtime_error {
 public:
  explicit ClickError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kInvalidOperation = "Opération en virgule flottante incorrecte";
inline constexpr const char* kDivisionByZero = "Division par zéro en virgule flottante";
inline constexpr const char* kOverflow = "Débordement en virgule flottante";

inline constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

inline void fpClear() { std::feclearexcept(FE_ALL_EXCEPT); }

// Throws the ClickError of a raised fault flag. When several are raised at once
// the invalid operation is reported first, then the division by zero.
void fpThrowIfRaised(int flags);

inline void fpCheck() {
  int f = std::fetestexcept(kFaultFlags);
  if (f) fpThrowIfRaised(f);
}

// Saves the exception flags and puts them back when it goes out of scope.
class FpFlagsGuard {
 public:
  FpFlagsGuard() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~FpFlagsGuard() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  FpFlagsGuard(const FpFlagsGuard&) = delete;
  FpFlagsGuard& operator=(const FpFlagsGuard&) = delete;

 private:
  std::fexcept_t saved_;
};

// round(v): nearest integer, halves to even, as a 32-bit integer. A value
// outside the 32-bit range (or NaN) raises the invalid-operation flag and gives
// INT32_MIN, as the processor's own conversion does.
int32_t roundEven(double v);

// Whole part of v toward zero (Int / Trunc of a real kept as a real).
inline double intPart(double v) { return __builtin_trunc(v); }

}  // namespace nav
