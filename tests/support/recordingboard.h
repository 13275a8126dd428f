/*
 * Stands in for a board: each call is appended to calls with its arguments, in order, and the
 * device calls answer 0.
 */
#pragma once
// A board backend for tests: keeps every call.

#include <cstdint>
#include <vector>

#include "navsim/core/board.h"

namespace navsim {

class RecordingBoard final : public Board {
 public:
  enum class Op { SetCurrentDevice, OpenDevice, OutputAnalogChannel };
  struct Call {
    Op op;
    int32_t a;
    int32_t b;
    // Defaulted equality lets a test compare calls with an expected list; b is 0 for the device
    // calls.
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

}  // namespace navsim
