#pragma once
// Floating-point faults of a click.
//
// An invalid operation, a division by zero or an overflow in the system's own
// arithmetic ends the click at the operation that raised it: the value it
// produced is never stored, and nothing after it runs. The IEEE exception
// flags are cleared when a click starts; every store into a Real and every
// effect (file write, console line, memo, drawing, board call) first checks
// them (fpCheck). So a state field keeps the value it had before the faulting
// statement, what earlier statements stored stays, and no NaN or infinity
// produced by a fault is ever stored or shown. Toolkit code called in between
// must leave the flags as it found them (FpFlagsGuard).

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

// The floating-point mode every computation here is written for: rounding to
// nearest, and no trap enabled (a fault is found by its flag, above, never by
// a signal). Foreign code may change it (a board driver's load-time
// constructor calling fesetround or feenableexcept): every click and every
// run starts by calling this, which puts that mode back when it was changed.
// False when it had to.
bool fpEnsureDefaultMode();

// Throws the ClickError of a raised fault flag. When one statement raised
// several, the division by zero is reported first, then the overflow, then the
// invalid operation: the infinity the first two produce is what later turns
// into an invalid operation in the same statement.
void fpThrowIfRaised(int flags);

// The fault flags raised since the click started. Called at every store into
// a Real and before every effect, so it must be cheap: doubles are computed by
// the SSE unit on x86-64 (our code and the maths library alike), whose flags
// sit in MXCSR at the same bit positions as the FE_ constants, and reading
// that one register is enough there. The read is a volatile asm, kept in
// program order with the barriers below.
inline int fpRaised() {
#if defined(__x86_64__) && defined(__SSE2__)
  unsigned csr;
  asm volatile("stmxcsr %0" : "=m"(csr));
  return static_cast<int>(csr) & kFaultFlags;
#else
  return std::fetestexcept(kFaultFlags);
#endif
}

inline void fpCheck() {
  if (const int f = fpRaised()) [[unlikely]]
    fpThrowIfRaised(f);
}

// Checks the flags once `v` has been computed: without the barrier the
// compiler, which does not see the flags, could compute v after reading them.
inline void fpCheck(double v) {
#if defined(__x86_64__) && defined(__SSE2__)
  asm volatile("" : : "x"(v));
#else
  asm volatile("" : : "g"(v) : "memory");
#endif
  fpCheck();
}

// A real of the state or of a run: it is stored only when no fault flag is
// raised, so it keeps its previous value when the statement computing its new
// one faulted (the click then ends with that fault). Reading it is reading a
// double.
class Real {
 public:
  Real() = default;  // zero, unchecked: a new state starts clean
  // A local Real initialised from an expression is checked like a store.
  Real(double v) : v_(v) { fpCheck(v); }  // NOLINT: stands for a double
  Real(const Real&) = default;
  Real& operator=(double v) {
    fpCheck(v);
    v_ = v;
    return *this;
  }
  Real& operator=(const Real& o) { return *this = o.v_; }
  operator double() const { return v_; }  // NOLINT: reads as a double

 private:
  double v_ = 0;
};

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
// outside the 32-bit range (or NaN) is an invalid operation. The result is a
// pixel or a board value about to be used, so the fault flags are checked
// here: a fault in computing v, or in the rounding, ends the click at once.
int32_t roundEven(double v);

// Whole part of v toward zero (Int / Trunc of a real kept as a real).
inline double intPart(double v) { return __builtin_trunc(v); }

}  // namespace nav
