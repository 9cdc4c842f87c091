#pragma once
// One port as the tool uses it: opened by the name the user gave, set to a
// line, written to, and read until an answer is whole or its time is up.
// The port layer puts its line back as it found it at Close.
#include <cstdint>
#include <functional>
#include <string>

#include "comm/port.h"
#include "vantrel/Timing.h"

namespace vantrel {

class AdapterPort {
 public:
  ~AdapterPort() { Close(); }

  // Opens the resolved port exclusively; on failure `why` tells the user,
  // without the port's name.
  comm::Status Open(const comm::ResolvedPort& port, std::string& why);
  // Closes the port: its line settings as found, DTR lowered.
  void Close();

  // 8 data bits, no parity, one stop bit; RTS/CTS as the second program
  // opens its port.
  comm::Status SetLine(int baud, bool rtsCts);
  int baud() const { return baud_; }
  // The terminal device open; empty for an in-process one.
  const std::string& device() const { return device_; }
  // The device went away while open (unplugged, its emulator ended).
  bool Gone() const;

  // How long an adapter may take to start answering a probe (--patience).
  void SetPatience(int ms) { patienceMs_ = ms; }
  int patienceMs() const { return patienceMs_; }

  // Empties what is waiting (unless `emptyFirst` is false: a second
  // request behind one whose answer may be coming), then writes `bytes`
  // whole; false when they did not all go out within `waitMs`.
  bool Send(const std::string& bytes, int waitMs, bool emptyFirst = true);

  // Leaves the line quiet for `ms` (what arrives meanwhile stays waiting).
  void Quiet(int ms);
  // The wait clock's time, in milliseconds.
  int64_t NowMs() const;

  // Appends what arrives to `received` until `whole(received)` holds or
  // `waitMs(received)` milliseconds have passed since the call or, once
  // bytes come, since the latest of them: an answer still arriving keeps
  // the wait going, up to kMaxGrowth times the longest wait it asked for.
  // Blocks on the port in between. True when it held.
  bool ReceiveUntil(std::string& received, const std::function<int(const std::string&)>& waitMs,
                    const std::function<bool(const std::string&)>& whole);

  static constexpr int kMaxGrowth = 5;

  // The clock the waits run on, in milliseconds, and the pause between two
  // looks at the port: real time and a blocking wait on the port unless a
  // test runs them on its own clock.
  struct WaitClock {
    std::function<int64_t()> nowMs;
    std::function<void()> nap;
  };
  void SetWaitClock(WaitClock clock) { clock_ = std::move(clock); }

 private:
  comm::Port port_;
  std::string device_;
  int baud_ = 0;
  int patienceMs_ = kDefaultPatienceMs;
  WaitClock clock_;
};

}  // namespace vantrel
