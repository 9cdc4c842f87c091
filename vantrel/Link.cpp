#include "Link.h"

#include <chrono>
#include <thread>

namespace vantrel {

namespace {
using Clock = std::chrono::steady_clock;
// The port layer offers no timed wait; a short nap between reads keeps a
// dozen ports in parallel cheap and adds at most this much to an answer.
constexpr auto kNap = std::chrono::milliseconds(1);
}  // namespace

comm::Status Link::SetLine(int baud, bool rtsCts) {
  comm::LineSettings line;
  line.baudRate = baud;
  line.rtsCts = rtsCts;
  comm::Status s = port_.Configure(line);
  if (s) baud_ = baud;
  return s;
}

bool Link::Send(const std::string& bytes, int waitMs) {
  port_.Purge(comm::Queue::Input);
  size_t written = 0;
  return port_.Write(bytes.data(), bytes.size(), waitMs, written) && written == bytes.size();
}

bool Link::ReceiveUntil(std::string& received, const std::function<int(const std::string&)>& waitMs,
                        const std::function<bool(const std::string&)>& whole) {
  const Clock::time_point start = Clock::now();
  Clock::time_point end = start + std::chrono::milliseconds(waitMs(received));
  for (;;) {
    char buffer[512];
    size_t got = 0;
    if (!port_.Read(buffer, sizeof buffer, got)) return false;
    received.append(buffer, got);
    if (got > 0) {
      if (whole(received)) return true;
      end = start + std::chrono::milliseconds(waitMs(received));
    }
    if (Clock::now() >= end) return false;
    if (got == 0) std::this_thread::sleep_for(kNap);
  }
}

}  // namespace vantrel
