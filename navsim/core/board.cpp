#include "navsim/core/board.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>

#include "common/fpfault.h"

namespace navsim {

namespace {

// Keeps the whole floating-point environment across a call into the library.
class FpEnvGuard {
 public:
  FpEnvGuard() { std::fegetenv(&saved_); }
  ~FpEnvGuard() { std::fesetenv(&saved_); }
  FpEnvGuard(const FpEnvGuard&) = delete;
  FpEnvGuard& operator=(const FpEnvGuard&) = delete;

 private:
  std::fenv_t saved_;
};

// Standard output carries the console trace alone: while the library runs,
// descriptor 1 is standard error, so what it prints (with printf, puts or a
// plain write) lands there. The C library's buffer of standard output is
// emptied on both sides of the switch: before, so that the trace goes where it
// belongs; after, so that what the library left in it goes to standard error.
// `console` is a copy of the real standard output; -1 leaves it all alone.
class TraceAside {
 public:
  explicit TraceAside(int console) : console_(console) {
    if (console_ < 0) return;
    std::fflush(stdout);
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) console_ = -1;
  }
  ~TraceAside() {
    if (console_ < 0) return;
    std::fflush(stdout);
    ::dup2(console_, STDOUT_FILENO);
  }
  TraceAside(const TraceAside&) = delete;
  TraceAside& operator=(const TraceAside&) = delete;

 private:
  int console_;
};

// A copy of standard output to put it back after a call, or -1 when either
// standard stream is closed (nothing is switched then).
int consoleCopy() {
  if (::fcntl(STDERR_FILENO, F_GETFD) < 0) return -1;
  return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
}

}  // namespace

std::unique_ptr<LibraryBoard> LibraryBoard::load(const std::string& path, std::string& error) {
  const std::string named = "the board library '" + path + "'";
  if (path.empty()) {
    error = "no board library named";
    return nullptr;
  }
  // The library's load-time code (its constructors) runs inside dlopen: it
  // prints aside from the trace, and the floating-point environment is put
  // back as it was, whatever that code set (rounding, traps).
  const int console = consoleCopy();
  void* handle = nullptr;
  bool modeChanged = false;
  {
    TraceAside aside(console);
    FpEnvGuard keep;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    modeChanged = !nav::fpEnsureDefaultMode();
  }
  if (!handle) {
    if (console >= 0) ::close(console);
    const char* why = dlerror();
    error = "cannot load " + named + ": " + (why ? why : "unknown reason");
    return nullptr;
  }
  std::unique_ptr<LibraryBoard> board(new LibraryBoard);
  board->handle_ = handle;
  board->console_ = console;
  if (modeChanged)
    board->note_ = named + " changed the floating-point mode (rounding or traps) as it loaded; navsim put it back";
  std::string missing;
  const auto bind = [&](const char* name) {
    dlerror();
    void* f = dlsym(handle, name);
    if (!f) missing += std::string(missing.empty() ? "" : ", ") + name;
    return f;
  };
  board->setCurrentDevice_ = reinterpret_cast<SelectFn>(bind("SetCurrentDevice"));
  board->openDevice_ = reinterpret_cast<SelectFn>(bind("OpenDevice"));
  board->outputAnalogChannel_ = reinterpret_cast<OutputFn>(bind("OutputAnalogChannel"));
  if (!missing.empty()) {
    error = named + " does not export " + missing;
    return nullptr;
  }
  return board;
}

LibraryBoard::~LibraryBoard() {
  if (handle_) {
    TraceAside aside(console_);
    FpEnvGuard keep;
    dlclose(handle_);
  }
  if (console_ >= 0) ::close(console_);
}

int32_t LibraryBoard::setCurrentDevice(int32_t address) {
  TraceAside aside(console_);
  FpEnvGuard keep;
  return setCurrentDevice_(address);
}

int32_t LibraryBoard::openDevice(int32_t address) {
  TraceAside aside(console_);
  FpEnvGuard keep;
  return openDevice_(address);
}

void LibraryBoard::outputAnalogChannel(int32_t channel, int32_t value) {
  TraceAside aside(console_);
  FpEnvGuard keep;
  outputAnalogChannel_(channel, value);
}

int32_t boardValue(double m) { return nav::roundEven(m / 30000 * 255); }

}  // namespace navsim
