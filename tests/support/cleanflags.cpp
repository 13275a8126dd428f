// Every test starts with the floating-point fault flags clear: a test that
// ends a click with a fault leaves its flag raised, as the program does until
// its next click, and the next test's fixture would take it for its own.

#include <gtest/gtest.h>

#include "common/fpfault.h"

namespace {

class ClearFaultFlags : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { nav::fpClear(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClearFaultFlags);
  return true;
}();

}  // namespace
