#pragma once
// A pseudo-terminal pair: the master plays the far end of the line (an
// adapter, or the cable being pulled), the slave is the device a Port opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace comm::testing {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
      CloseMaster();
      return;
    }
    slave_ = name;
    // Non-blocking, so the far end can drain and fill without hanging a test.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() { CloseMaster(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  const std::string& slavePath() const { return slave_; }

  // The device goes away, as when a USB adapter is unplugged: the slave is hung up.
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Sends `data` from the far end; false if it did not all go within `timeoutMs`.
  bool Send(std::string_view data, int timeoutMs = 1000) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!data.empty()) {
      ssize_t n = write(master_, data.data(), data.size());
      if (n > 0) {
        data.remove_prefix(static_cast<size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return false;
      } else if (!WaitFor(POLLOUT, until)) {
        return false;
      }
    }
    return true;
  }

  // What reaches the far end: reads until `want` bytes came or `timeoutMs` passed.
  std::string Receive(size_t want, int timeoutMs = 1000) {
    std::string got;
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (got.size() < want) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        break;
      } else if (!WaitFor(POLLIN, until)) {
        break;
      }
    }
    return got;
  }

  // Everything the far end has received so far, without waiting for more.
  std::string Drain() {
    std::string got;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  using Clock = std::chrono::steady_clock;

  bool WaitFor(short events, Clock::time_point until) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{master_, events, 0};
    return poll(&p, 1, static_cast<int>(left)) > 0;
  }

  int master_ = -1;
  std::string slave_;
};

// A test that needs a pseudo-terminal skips, saying why, when there is none.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal available: " << strerror(errno);
  }
  Pty pty;
};

}  // namespace comm::testing
