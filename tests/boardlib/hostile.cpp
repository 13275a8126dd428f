// Board driver libraries that misbehave, one per definition, for the tests:
//   HOSTILE_ROUNDING  its load-time constructor rounds upward (fesetround);
//   HOSTILE_TRAPS     its load-time constructor turns the fault flags into
//                     traps (feenableexcept), and every call enables them again;
//   HOSTILE_CHATTER   it prints on standard output as it loads and in every
//                     call, through printf, puts and a plain write.
// The three functions of a driver do nothing else.

#include <fenv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

void misbehave() {
#if defined(HOSTILE_TRAPS)
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
#if defined(HOSTILE_CHATTER)
  std::printf("driver: printf\n");
  std::puts("driver: puts");
  [[maybe_unused]] const ssize_t n = ::write(1, "driver: write\n", 14);
#endif
}

__attribute__((constructor)) void onLoad() {
#if defined(HOSTILE_ROUNDING)
  fesetround(FE_UPWARD);
#endif
  misbehave();
}

}  // namespace

extern "C" {

int32_t SetCurrentDevice(int32_t) {
  misbehave();
  return 0;
}

int32_t OpenDevice(int32_t) {
  misbehave();
  return 1;
}

void OutputAnalogChannel(int32_t, int32_t) { misbehave(); }

}  // extern "C"
