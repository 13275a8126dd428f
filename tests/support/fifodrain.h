#pragma once
// A reader at the far end of a FIFO, for tests of writers that write into
// one: it reads on a thread of its own until the writer has come and gone
// (an end of file before any byte is only the absence of a writer), for
// `maxWaitMs` milliseconds of waiting at most.

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

class FifoDrain {
 public:
  // `fd`: the FIFO opened for reading without blocking.
  FifoDrain(int fd, int maxWaitMs)
      : thread_([this, fd, maxWaitMs] {
          char buf[1 << 16];
          for (int waits = 0; waits < maxWaitMs;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
              got_.append(buf, static_cast<size_t>(n));
            } else if (n == 0 && !got_.empty()) {
              break;
            } else {
              ++waits;
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
          }
        }) {}
  ~FifoDrain() {
    if (thread_.joinable()) thread_.join();
  }
  // What came through, once the writer has gone.
  const std::string& bytes() {
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  std::string got_;
  std::thread thread_;
};
