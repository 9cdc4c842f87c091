#include "vantrel/AdapterPort.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "comm/diagnosis.h"

namespace vantrel {

namespace {
using Clock = std::chrono::steady_clock;

}  // namespace

comm::Status AdapterPort::Open(const comm::ResolvedPort& port, std::string& why) {
  device_ = port.device;
  comm::Status s = port_.Open(port);
  if (!s) why = "cannot open: " + comm::Diagnose(port_.LastFailure()).reason;
  return s;
}

void AdapterPort::Close() { port_.Close(); }

bool AdapterPort::Gone() const {
  // A pseudo-terminal whose server ended reads as quiet, not as an error; its
  // device, like an unplugged USB adapter's, is no longer there.
  struct stat st {};
  return port_.Gone() || (!device_.empty() && ::stat(device_.c_str(), &st) != 0 && errno == ENOENT);
}

comm::Status AdapterPort::SetLine(int baud, bool rtsCts) {
  comm::LineSettings line;
  line.baudRate = baud;
  line.rtsCts = rtsCts;
  comm::Status s = port_.Configure(line);
  if (s) baud_ = baud;
  return s;
}

bool AdapterPort::Send(const std::string& bytes, int waitMs, bool emptyFirst) {
  if (emptyFirst) port_.Purge(comm::Queue::Input);
  size_t written = 0;
  return port_.Write(bytes.data(), bytes.size(), waitMs, written) && written == bytes.size();
}

int64_t AdapterPort::NowMs() const {
  if (clock_.nowMs) return clock_.nowMs();
  return static_cast<int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
          .count());
}

void AdapterPort::Quiet(int ms) {
  const int64_t end = NowMs() + ms;
  if (!clock_.nap) {
    port_.Pause(ms);
    return;
  }
  while (NowMs() < end) clock_.nap();
}

bool AdapterPort::ReceiveUntil(std::string& received,
                               const std::function<int(const std::string&)>& waitMs,
                               const std::function<bool(const std::string&)>& whole) {
  const int64_t start = NowMs();
  const int firstMs = waitMs(received);
  int64_t limit = start + static_cast<int64_t>(firstMs) * kMaxGrowth;
  int64_t end = start + firstMs;
  for (;;) {
    char buffer[512];
    size_t got = 0;
    if (!port_.Read(buffer, sizeof buffer, got)) return false;
    received.append(buffer, got);
    if (got > 0) {
      if (whole(received)) return true;
      // An answer whose length is now known may take longer than the first
      // byte did; garbage never keeps the wait going past the limit.
      const int ms = waitMs(received);
      limit = std::max(limit, start + static_cast<int64_t>(ms) * kMaxGrowth);
      end = std::min(limit, NowMs() + ms);
    }
    const int64_t now = NowMs();
    if (now >= end) return false;
    if (got > 0) continue;
    if (clock_.nap)
      clock_.nap();
    else
      port_.WaitReadable(static_cast<int>(end - now));
  }
}

}  // namespace vantrel
