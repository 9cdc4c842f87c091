#include "Link.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "comm/diagnosis.h"

namespace vantrel {

namespace {
using Clock = std::chrono::steady_clock;
// The port layer offers no timed wait; a short nap between reads keeps a
// dozen ports in parallel cheap and adds at most this much to an answer.
constexpr auto kNap = std::chrono::milliseconds(1);

}  // namespace

comm::Status Link::Open(const comm::ResolvedPort& port, std::string& why) {
  device_ = port.device;
  comm::Status s = port_.Open(port);
  if (!s) why = "cannot open: " + comm::Diagnose(port_.LastFailure()).reason;
  return s;
}

void Link::Close() { port_.Close(); }

bool Link::Gone() const {
  // A pseudo-terminal whose server ended reads as quiet, not as an error; its
  // device, like an unplugged USB adapter's, is no longer there.
  struct stat st {};
  return port_.Gone() || (!device_.empty() && ::stat(device_.c_str(), &st) != 0 && errno == ENOENT);
}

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
  const auto now = [this] {
    if (clock_.nowMs) return clock_.nowMs();
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
  };
  const int64_t start = now();
  const int firstMs = waitMs(received);
  const int64_t limit = start + static_cast<int64_t>(firstMs) * kMaxGrowth;
  int64_t end = start + firstMs;
  for (;;) {
    char buffer[512];
    size_t got = 0;
    if (!port_.Read(buffer, sizeof buffer, got)) return false;
    received.append(buffer, got);
    if (got > 0) {
      if (whole(received)) return true;
      end = std::min(limit, now() + waitMs(received));
    }
    if (now() >= end) return false;
    if (got > 0) continue;
    if (clock_.nap)
      clock_.nap();
    else
      std::this_thread::sleep_for(kNap);
  }
}

}  // namespace vantrel
