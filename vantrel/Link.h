#pragma once
// One port as the tool uses it: opened by the name the user gave, set to a
// line, written to, and read until an answer is whole or its time is up.
#include <functional>
#include <string>

#include "comm/port.h"

namespace vantrel {

class Link {
 public:
  comm::Status Open(const std::string& name) { return port_.Open(name); }

  // 8 data bits, no parity, one stop bit; RTS/CTS as the second program
  // opens its port.
  comm::Status SetLine(int baud, bool rtsCts);
  int baud() const { return baud_; }

  // Empties what is waiting, then writes `bytes` whole; false when they did
  // not all go out within `waitMs`.
  bool Send(const std::string& bytes, int waitMs);

  // Appends what arrives to `received` until `whole(received)` holds or
  // `waitMs(received)` milliseconds from the call have passed (an answer
  // that turns out longer may ask for more); true when it held.
  bool ReceiveUntil(std::string& received, const std::function<int(const std::string&)>& waitMs,
                    const std::function<bool(const std::string&)>& whole);

 private:
  comm::Port port_;
  int baud_ = 0;
};

}  // namespace vantrel
