// A floating-point fault ends a click at the statement that raised it: the
// field that statement assigns keeps its value, what came before stays, and a
// run pressed after the error box flies on from clean numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/fpfault.h"
#include "fakehost.h"
#include "navsim/core/form.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;

// Every real of the state that a run can reach.
bool stateIsFinite(const TForm1& f) {
  for (double v : {f.mas, f.x, f.y, f.z, f.rx, f.ry, f.rz, f.t, f.xabs, f.yabs, f.motzag, f.motzad, f.motzdg,
                   f.motzdd, f.motxag, f.motxad, f.motxrg, f.motxrd, f.vx, f.vy, f.vz, f.vrx, f.vry, f.vrz,
                   f.mascarb, f.mascomb})
    if (!std::isfinite(v)) return false;
  return true;
}

// The state's reals and the leg, to compare two runs' ends.
std::vector<double> stateOf(const TForm1& f) {
  return {f.mas, f.x, f.y, f.z, f.rx, f.ry, f.rz, f.t, f.xabs, f.yabs, f.motzag, f.motzad, f.motzdg,
          f.motzdd, f.motxag, f.motxad, f.motxrg, f.motxrd, f.vx, f.vy, f.vz, f.vrx, f.vry, f.vrz,
          f.mascarb, f.mascomb, double(f.ivoy)};
}

// A host whose canvas nobody looks at, as a campaign case's.
class UnwatchedHost : public FakeHost {
 public:
  bool wantsPanel() const override { return false; }
};

struct FaultCase {
  const char* name;
  std::function<void(TForm1&)> prepare;  // edit texts, or a state left by an earlier run
  void (TForm1::*press)();
  const char* message;
  std::function<void(const TForm1&)> kept;  // what the fault left as it was
  bool flies = false;  // the state left is one the manual copy can fly from
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Faults : public ::testing::TestWithParam<FaultCase> {
 protected:
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  Faults() {
    nav::fpClear();  // an earlier test's fault is not this one's
    f.host = &host;
  }
};

TEST_P(Faults, StopAtTheFaultingStatementAndLetTheNextRunFly) {
  const FaultCase& c = GetParam();
  c.prepare(f);
  try {
    (f.*c.press)();
    FAIL() << "no fault";
  } catch (const nav::ClickError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
  c.kept(f);
  EXPECT_TRUE(stateIsFinite(f));

  if (!c.flies) return;
  // The manual copy takes over from what the fault left, without a fault of
  // its own.
  f.edit[6] = "3000";
  f.edit[7] = "500";
  host.closeAfter = host.cycles + 25;
  EXPECT_NO_THROW(f.Button3Click());
  EXPECT_TRUE(stateIsFinite(f));
  EXPECT_NEAR(f.t, 5.0, 1e-9);
}

// Where nobody looks at the panel the runs compute none of its pixels, yet
// make the same checks: each fault ends the click with the same message,
// leaving the same state, as on a panel that is drawn.
TEST_P(Faults, TheSameWhereNobodyLooksAtThePanel) {
  const FaultCase& c = GetParam();
  const auto press = [&c](FakeHost& h) {
    nav::fpClear();
    TForm1 g;
    g.host = &h;
    c.prepare(g);
    std::string message;
    try {
      (g.*c.press)();
    } catch (const nav::ClickError& e) {
      message = e.what();
    }
    return std::pair{message, stateOf(g)};
  };
  FakeHost watched;
  UnwatchedHost unwatched;
  const auto drawn = press(watched);
  const auto undrawn = press(unwatched);
  EXPECT_EQ(drawn.first, c.message);
  EXPECT_EQ(undrawn, drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Faults,
    ::testing::Values(
        // A vertical speed above the total speed: the square root of the
        // horizontal speed is invalid. vx keeps the 0 the set-up gave it just
        // before; vz and the masses, read before it, are stored; no file is
        // bound yet.
        FaultCase{"SetUpSquareRoot",
                  [](TForm1& f) { f.edit = {"10", "0", "0", "0", "0", "20", "3000", "500"}; },
                  &TForm1::Button1Click, nav::kInvalidOperation,
                  [](const TForm1& f) {
                    EXPECT_EQ(f.vx, 0.0);
                    EXPECT_EQ(f.vz, 20 / 3.6);
                    EXPECT_EQ(f.z, 10.0);
                    EXPECT_EQ(f.mas, 3000 + 500 + 3663.0);
                    EXPECT_FALSE(std::filesystem::exists("mot1.txt"));
                  },
                  true},
        // An altitude so high that the thin-air exponent overflows: the first
        // cycle has written its engine files and advanced the clock, the
        // pressure is not stored and no console line is written.
        FaultCase{"AtmosphereOverflow",
                  [](TForm1& f) { f.edit = {"1e308", "0", "0", "0", "0", "0", "3000", "500"}; },
                  &TForm1::Button1Click, nav::kOverflow,
                  [](const TForm1& f) {
                    EXPECT_NEAR(f.t, 0.2, 1e-12);
                    EXPECT_EQ(f.z, 1e308);
                    EXPECT_EQ(readFile("mot1.txt"), "     1.000\r\n");
                    auto& host = static_cast<FakeHost&>(*f.host);
                    EXPECT_TRUE(host.console.empty());
                  }},
        // No mass left and engines at rest: the forward speed is 0 / 0 and
        // keeps its value; the mass, computed before, is stored.
        FaultCase{"OldRunZeroOverZero",
                  [](TForm1& f) {
                    f.mas = 0;
                    f.vx = 0;
                    f.vz = 1;
                    f.z = 100;
                  },
                  &TForm1::Button2Click, nav::kInvalidOperation,
                  [](const TForm1& f) {
                    EXPECT_EQ(f.mas, 0.0);
                    EXPECT_EQ(f.vx, 0.0);
                    EXPECT_EQ(f.vz, 1.0);
                    EXPECT_EQ(f.z, 100.0);
                  }},
        // No mass left and the hand pushing the forward pair: thrust / 0 is
        // the division by zero, not the invalid operation its infinity leads
        // to in the same statement.
        FaultCase{"ManualThrustOverZero",
                  [](TForm1& f) {
                    f.edit[6] = "0";
                    f.edit[7] = "0";
                    f.mas = 0;
                    f.vx = 3;
                    f.z = 100;
                    static_cast<FakeHost&>(*f.host).cursorAt = [](double) { return nav::TPoint{885, 585}; };
                  },
                  &TForm1::Button3Click, nav::kDivisionByZero,
                  [](const TForm1& f) {
                    EXPECT_EQ(f.vx, 3.0);
                    EXPECT_EQ(f.motxag, 300.0);
                    EXPECT_EQ(f.z, 100.0);
                  }}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// When one statement raises several flags, the division by zero (or the
// overflow) came first: its infinity is what turned invalid.
TEST(FaultOrder, DivisionByZeroThenOverflowThenInvalid) {
  const struct {
    int flags;
    const char* message;
  } cases[] = {{FE_DIVBYZERO | FE_INVALID, nav::kDivisionByZero},
               {FE_OVERFLOW | FE_INVALID, nav::kOverflow},
               {FE_DIVBYZERO | FE_OVERFLOW, nav::kDivisionByZero},
               {FE_INVALID, nav::kInvalidOperation}};
  for (const auto& c : cases) {
    nav::fpClear();
    // Raised by arithmetic, as the runs raise them.
    volatile double zero = 0, big = 1e308, out = 0;
    if (c.flags & FE_DIVBYZERO) out = 1 / zero;
    if (c.flags & FE_OVERFLOW) out = big * 10;
    if (c.flags & FE_INVALID) out = zero / zero;
    (void)out;
    try {
      nav::fpCheck();
      ADD_FAILURE() << "no fault for flags " << c.flags;
    } catch (const nav::ClickError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  nav::fpClear();
}

// A store whose value came out of a faulting operation does not happen.
TEST(FaultOrder, RealKeepsItsValueWhenTheStatementFaulted) {
  nav::fpClear();
  nav::Real a;
  a = 2.5;
  volatile double zero = 0;
  EXPECT_THROW(a = 1 / zero * 0, nav::ClickError);
  EXPECT_EQ(a, 2.5);
  nav::fpClear();
  a = 4;
  EXPECT_EQ(a, 4.0);
}

}  // namespace
}  // namespace navsim
