#pragma once
// The last sine and cosine, kept with their argument at one place of a
// cycle: the same argument, to the bit, gives the same values without
// calling the maths library again (it gives one value per argument). Once on
// the ground the heading stays as it is for thousands of cycles.
//
// Only finite arguments are kept. For those sin and cos raise no fault flag
// (common/fpfault.h), so a kept value skips nothing a check would have seen;
// an infinite or NaN argument goes to the library each time.

#include <cmath>
#include <cstring>

namespace navsim {

class KeptSinCos {
 public:
  void operator()(double x, double& s, double& c) {
    if (std::memcmp(&x, &x_, sizeof x) != 0) {
      const double sx = std::sin(x), cx = std::cos(x);
      if (!std::isfinite(x)) {
        s = sx;
        c = cx;
        return;
      }
      x_ = x;
      s_ = sx;
      c_ = cx;
    }
    s = s_;
    c = c_;
  }

 private:
  double x_ = 0, s_ = 0, c_ = 1;  // sin 0 and cos 0
};

}  // namespace navsim
