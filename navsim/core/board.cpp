#include "navsim/core/board.h"

#include <dlfcn.h>

#include <cfenv>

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

}  // namespace

std::unique_ptr<LibraryBoard> LibraryBoard::load(const std::string& path, std::string& error) {
  const std::string named = "the board library '" + path + "'";
  if (path.empty()) {
    error = "no board library named";
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load " + named + ": " + (why ? why : "unknown reason");
    return nullptr;
  }
  std::unique_ptr<LibraryBoard> board(new LibraryBoard);
  board->handle_ = handle;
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
  if (handle_) dlclose(handle_);
}

int32_t LibraryBoard::setCurrentDevice(int32_t address) {
  FpEnvGuard keep;
  return setCurrentDevice_(address);
}

int32_t LibraryBoard::openDevice(int32_t address) {
  FpEnvGuard keep;
  return openDevice_(address);
}

void LibraryBoard::outputAnalogChannel(int32_t channel, int32_t value) {
  FpEnvGuard keep;
  outputAnalogChannel_(channel, value);
}

int32_t boardValue(double m) { return nav::roundEven(m / 30000 * 255); }

}  // namespace navsim
