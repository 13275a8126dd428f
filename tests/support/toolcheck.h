// The tests that need a tool of the system (a program, a locale, a font) that
// is not installed: on a developer's machine they say "skipped" and why; under
// continuous integration (CI=true), where `bash scripts/setup.sh test` has
// installed every tool, they fail instead, so that nothing goes untested there
// unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

// True under continuous integration: the variable CI is "true".
inline bool navUnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// True when the program `name` is found on the PATH.
inline bool navHaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Ends the test for want of a tool (`why` streams after <<): skipped, or
// failed under CI=true.
#define NAV_SKIP_WITHOUT_TOOL(why)                                               \
  do {                                                                           \
    if (navUnderCi()) GTEST_FAIL() << why << " (CI=true: a missing tool fails)"; \
    GTEST_SKIP() << "skipped: " << why;                                          \
  } while (0)

// A part of a test left out for want of a tool (`why` streams after <<):
// says so, or under CI=true records a failure; the test goes on.
#define NAV_TOOL_MISSING(why)                                     \
  do {                                                            \
    if (navUnderCi())                                             \
      ADD_FAILURE() << why << " (CI=true: a missing tool fails)"; \
    else                                                          \
      std::cout << "[ skipped  ] " << why << "\n";                \
  } while (0)
