#include "Binvane/SerialCom.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

// The test seam's starter of the moment; null: std::thread.
std::atomic<const SerialCom::ThreadStarter*> installedStarter{nullptr};

bool StartThread(std::thread& out, std::function<void()> body) {
  if (const SerialCom::ThreadStarter* starter = installedStarter.load())
    return (*starter)(out, std::move(body));
  try {
    out = std::thread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool ToParity(uint8_t code, comm::Parity& parity) {
  switch (code) {
    case 0:
      parity = comm::Parity::None;
      return true;
    case 1:
      parity = comm::Parity::Odd;
      return true;
    case 2:
      parity = comm::Parity::Even;
      return true;
    case 3:
      parity = comm::Parity::Mark;
      return true;
    case 4:
      parity = comm::Parity::Space;
      return true;
    default:
      return false;
  }
}

bool ToStopBits(uint8_t code, comm::StopBits& stopBits) {
  switch (code) {
    case 0:
      stopBits = comm::StopBits::One;
      return true;
    case 1:
      stopBits = comm::StopBits::OneAndHalf;
      return true;  // the port layer refuses it
    case 2:
      stopBits = comm::StopBits::Two;
      return true;
    default:
      return false;
  }
}

}  // namespace

SerialCom::ScopedThreadStarter::ScopedThreadStarter(ThreadStarter starter)
    : starter_(std::move(starter)), previous_(installedStarter.exchange(&starter_)) {}

SerialCom::ScopedThreadStarter::~ScopedThreadStarter() { installedStarter.store(previous_); }

SerialCom::SerialCom(ReceiveCallback onReceive, void* owner, GoneCallback onGone)
    : OnReceive(onReceive), Owner(owner), OnGone(onGone) {}

SerialCom::~SerialCom() {
  if (open_) Close();
}

int32_t SerialCom::Open(const char* portName, int32_t baudRate, uint8_t dataBits, uint8_t parity,
                        uint8_t stopBits) {
  if (open_) return 1;  // the program never does this; refuse rather than leak
  if (!PortHandle.Open(portName ? portName : "")) return 1;
  if (!PortHandle.ReadSettings(SavedSettings)) {
    Release(false);
    return 2;
  }
  if (!PortHandle.Purge(comm::Queue::Both)) {
    Release(false);
    return 3;
  }
  comm::LineSettings state;
  if (!PortHandle.ReadSettings(state)) {
    Release(true);
    return 4;
  }
  state.baudRate = baudRate;
  state.dataBits = dataBits;
  state.rtsCts = true;
  if (!ToParity(parity, state.parity) || !ToStopBits(stopBits, state.stopBits) ||
      !PortHandle.Configure(state)) {
    Release(true);
    return 5;
  }
  if (!PortHandle.SetDtr(true)) {
    Release(true);
    return 6;
  }
  stopRequested_ = false;
  hold_ = false;
  goneTold_ = false;
  if (!StartThread(ReaderThread, [this] { ReaderLoop(); })) {
    Release(true);
    return 8;
  }
  open_ = true;
  return 0;
}

void SerialCom::Release(bool restoreSettings) {
  int saved = errno;  // the failed step's reason outlives the clean-up
  if (restoreSettings) PortHandle.Configure(SavedSettings);
  PortHandle.Close();
  errno = saved;
}

uint32_t SerialCom::Write(const void* bytes, int32_t count) {
  if (!open_ || count <= 0) return 0;
  size_t written = 0;
  if (!PortHandle.Write(bytes, static_cast<size_t>(count), kWriteTimeoutMs, written)) return 0;
  return static_cast<uint32_t>(written);
}

void SerialCom::Close() {
  if (!open_) return;
  stopRequested_.store(true);
  PortHandle.CancelWait();  // ends the reader's wait or pause
  if (ReaderThread.joinable()) ReaderThread.join();
  PortHandle.Configure(SavedSettings);
  PortHandle.Purge(comm::Queue::Both);  // bytes not yet read are lost
  PortHandle.Close();                   // lowers DTR
  open_ = false;
}

void SerialCom::ReaderLoop() {
  uint8_t buffer[kReadSize];
  int backoffMs = 0;
  while (!stopRequested_.load()) {
    if (hold_.load()) {
      PortHandle.Pause(kHoldPauseMs);
      continue;
    }
    comm::WaitResult r = PortHandle.WaitForInput(0, kReadSize);
    if (stopRequested_.load()) break;
    // A hold asked for during the wait counts too: the bytes it woke for
    // stay in the driver's queue.
    if (hold_.load()) continue;
    if (r == comm::WaitResult::Gone) TellGone();
    // Cancelled, or Gone: the port layer has already paused on a gone device.
    if (r == comm::WaitResult::Cancelled || r == comm::WaitResult::Gone) continue;
    if (r == comm::WaitResult::Ready) {
      size_t got = 0;
      if (PortHandle.Read(buffer, sizeof buffer, got) && got > 0) {
        backoffMs = 0;
        OnReceive(buffer, static_cast<uint32_t>(got), Owner);
        continue;
      }
    }
    if (PortHandle.Gone()) TellGone();
    // A failed wait or a read that gave nothing: a device that keeps
    // answering at once would make this loop spin.
    backoffMs = std::min(backoffMs == 0 ? 1 : backoffMs * 2, kMaxBackoffMs);
    PortHandle.Pause(backoffMs);
  }
}

void SerialCom::TellGone() {
  if (goneTold_ || !OnGone) return;
  goneTold_ = true;
  OnGone(Owner);
}
