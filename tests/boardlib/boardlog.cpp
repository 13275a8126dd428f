// A board driver library for the tests and the benchmark: every call is
// appended to a file, one line each ("SetCurrentDevice 1", "OpenDevice 1",
// "OutputAnalogChannel 4 0"). The file is $BOARD_LOG, or boards.log in the
// working folder. With $BOARD_LOG_FAULT set, each call also raises the
// floating-point fault flags, as careless driver code may.
//
// Built a second time without OutputAnalogChannel, as a library that lacks
// one of the names.

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void logCall(const char* name, int32_t a, const int32_t* b) {
  const char* path = std::getenv("BOARD_LOG");
  if (std::FILE* f = std::fopen(path && *path ? path : "boards.log", "a")) {
    if (b)
      std::fprintf(f, "%s %d %d\n", name, static_cast<int>(a), static_cast<int>(*b));
    else
      std::fprintf(f, "%s %d\n", name, static_cast<int>(a));
    std::fclose(f);
  }
  if (std::getenv("BOARD_LOG_FAULT")) std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

}  // namespace

extern "C" {

int32_t SetCurrentDevice(int32_t address) {
  logCall("SetCurrentDevice", address, nullptr);
  return 0;
}

int32_t OpenDevice(int32_t address) {
  logCall("OpenDevice", address, nullptr);
  return 1;
}

#ifndef BOARDLOG_WITHOUT_OUTPUT
void OutputAnalogChannel(int32_t channel, int32_t value) { logCall("OutputAnalogChannel", channel, &value); }
#endif

}  // extern "C"
