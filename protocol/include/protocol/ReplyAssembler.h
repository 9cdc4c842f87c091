#pragma once
// Turns received blocks back into frames: opcode, length n, n payload bytes.
// Any split of the stream works, down to single bytes. The frame buffer is a
// fixed 256-byte area kept between frames: a reply shorter than its layout
// is read over what earlier frames left there, and the window shows it so.
#include <cstdint>
#include <functional>

namespace protocol {

class ReplyAssembler {
 public:
  using Dispatch = std::function<void(uint8_t opcode, uint8_t n, const uint8_t* payload)>;
  // `setTimer(true)` when a frame's opcode arrives, `setTimer(false)` when it
  // completes: the one-second drop runs only while a frame is assembled.
  ReplyAssembler(Dispatch dispatch, std::function<void(bool)> setTimer);

  void Feed(const uint8_t* bytes, uint32_t count);
  // The timer ran out: the frame under way is dropped, nothing is shown.
  void TimedOut();

  int state() const { return state_; }
  const uint8_t* buffer() const { return buffer_; }

 private:
  void Complete();

  Dispatch dispatch_;
  std::function<void(bool)> setTimer_;
  uint8_t state_ = 0;  // 0 opcode, 1 length, 2 payload
  uint8_t opcode_ = 0;
  uint8_t length_ = 0;
  uint8_t remaining_ = 0;
  uint8_t buffer_[256] = {};
};

}  // namespace protocol
