#include "navsim/core/interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace navsim {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> received{0};
int wakePipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

// Only async-signal-safe calls: the first signal is recorded and the pipe
// woken; a second of the same kind takes back the default action and raises
// it again, which ends the program when the handler returns.
extern "C" void onInterrupt(int sig) {
  const int saved = errno;
  int expected = 0;
  if (!received.compare_exchange_strong(expected, sig) && expected == sig) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  } else if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

bool installInterruptHandlers() {
  static const bool installed = [] {
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      wakePipe[0] = wakePipe[1] = -1;
      return false;
    }
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : kSignals) ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
  }();
  return installed;
}

int interruptSignal() { return received.load(); }

int interruptWakeFd() { return wakePipe[0]; }

void drainInterruptWake() {
  if (wakePipe[0] < 0) return;
  char buffer[64];
  while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace navsim
