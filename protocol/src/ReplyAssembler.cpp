#include "protocol/ReplyAssembler.h"

#include <algorithm>
#include <cstring>

namespace protocol {

ReplyAssembler::ReplyAssembler(Dispatch dispatch, std::function<void(bool)> setTimer)
    : dispatch_(std::move(dispatch)), setTimer_(std::move(setTimer)) {}

void ReplyAssembler::Feed(const uint8_t* bytes, uint32_t count) {
  uint32_t i = 0;
  while (i < count) {
    switch (state_) {
      case 0:
        opcode_ = bytes[i++];
        state_ = 1;
        setTimer_(true);
        break;
      case 1:
        length_ = remaining_ = bytes[i++];
        state_ = 2;
        if (length_ == 0) Complete();
        break;
      default: {
        uint32_t take = std::min<uint32_t>(remaining_, count - i);
        std::memcpy(buffer_ + (length_ - remaining_), bytes + i, take);
        i += take;
        remaining_ = static_cast<uint8_t>(remaining_ - take);
        if (remaining_ == 0) Complete();
        break;
      }
    }
  }
}

void ReplyAssembler::Complete() {
  setTimer_(false);
  // The state goes back to 0 only after the dispatch, as the frame's owner
  // expects; feeding never nests, so nothing reads it in between.
  dispatch_(opcode_, length_, buffer_);
  state_ = 0;
}

void ReplyAssembler::TimedOut() {
  state_ = 0;
  setTimer_(false);
}

}  // namespace protocol
