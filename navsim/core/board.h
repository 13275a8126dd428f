#pragma once
// The analog output boards: three operations of the boards' driver.
// No result is tested: a missing board changes nothing in a run.

#include <cstdint>
#include <memory>
#include <string>

namespace navsim {

class Board {
 public:
  virtual ~Board() = default;
  virtual int32_t setCurrentDevice(int32_t address) = 0;
  virtual int32_t openDevice(int32_t address) = 0;
  virtual void outputAnalogChannel(int32_t channel, int32_t value) = 0;
};

// The default: no driver, no boards.
class NullBoard final : public Board {
 public:
  int32_t setCurrentDevice(int32_t) override { return 0; }
  int32_t openDevice(int32_t) override { return 0; }
  void outputAnalogChannel(int32_t, int32_t) override {}
};

// The boards through their driver library, a shared library loaded at start
// that exports, with C linkage:
//   int32_t SetCurrentDevice(int32_t address);
//   int32_t OpenDevice(int32_t address);
//   void OutputAnalogChannel(int32_t channel, int32_t value);
// Each call passes straight through. The library's code runs between the
// steps of a cycle, so the floating-point environment (fault flags, rounding,
// traps) is put back as it was after every call, and after loading the
// library too (its load-time constructors): whatever the library computes or
// sets cannot end a run or change its arithmetic. Standard output holds the
// console trace alone: what the library prints, while loading or in a call,
// goes to standard error.
class LibraryBoard final : public Board {
 public:
  // Loads the library (a name without a '/' is searched for as the dynamic
  // linker searches, a path is taken as it stands) and binds the three
  // functions. Empty, with `error` saying what failed and naming the
  // library, when it cannot be loaded or lacks one of the names.
  static std::unique_ptr<LibraryBoard> load(const std::string& path, std::string& error);
  ~LibraryBoard() override;
  LibraryBoard(const LibraryBoard&) = delete;
  LibraryBoard& operator=(const LibraryBoard&) = delete;

  // What to tell the user about the library once it is loaded (it changed
  // the floating-point mode as it loaded), or empty.
  const std::string& note() const { return note_; }

  int32_t setCurrentDevice(int32_t address) override;
  int32_t openDevice(int32_t address) override;
  void outputAnalogChannel(int32_t channel, int32_t value) override;

 private:
  using SelectFn = int32_t (*)(int32_t);
  using OutputFn = void (*)(int32_t, int32_t);
  LibraryBoard() = default;

  void* handle_ = nullptr;
  int console_ = -1;  // a copy of standard output, put back after each call
  std::string note_;
  SelectFn setCurrentDevice_ = nullptr;
  SelectFn openDevice_ = nullptr;
  OutputFn outputAnalogChannel_ = nullptr;
};

// An engine command (0..30000 N) as a board value: the nearest integer to
// m / 30000 x 255, halves to even.
int32_t boardValue(double m);

}  // namespace navsim
