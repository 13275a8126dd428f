#pragma once
// The analog output boards: three operations of the boards' driver.
// No result is tested: a missing board changes nothing in a run.

#include <cstdint>
#include <vector>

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

// Keeps every call, for tests.
class RecordingBoard final : public Board {
 public:
  enum class Op { SetCurrentDevice, OpenDevice, OutputAnalogChannel };
  struct Call {
    Op op;
    int32_t a;
    int32_t b;
    bool operator==(const Call&) const = default;
  };
  int32_t setCurrentDevice(int32_t address) override {
    calls.push_back({Op::SetCurrentDevice, address, 0});
    return 0;
  }
  int32_t openDevice(int32_t address) override {
    calls.push_back({Op::OpenDevice, address, 0});
    return 0;
  }
  void outputAnalogChannel(int32_t channel, int32_t value) override {
    calls.push_back({Op::OutputAnalogChannel, channel, value});
  }
  std::vector<Call> calls;
};

// An engine command (0..30000 N) as a board value: the nearest integer to
// m / 30000 x 255, halves to even.
int32_t boardValue(double m);

}  // namespace navsim
