#pragma once
// Received blocks on their way from the reader thread to the reply assembler
// on the GUI thread. Blocks are queued in arrival order and fed a few per
// turn of the message loop, so that user input runs between them however
// fast replies come; feeding never nests (a block that arrives while a
// reply's message box is open waits until that reply's dispatch returned).
// The queue is bounded: above kHoldBytes the reader is asked to stop reading
// until the window has caught up, so the rest waits in the driver's queue
// (and, with RTS/CTS, in the adapter) instead of being lost.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "protocol/ReplyAssembler.h"

namespace vcl {
class TApplication;
class TTimer;
}  // namespace vcl

class ReplyReceiver {
 public:
  // `hold(true)` asks the reader to stop reading, `hold(false)` to go on;
  // called with the queue's lock held, so it must only flip a flag.
  using Hold = std::function<void(bool)>;

  ReplyReceiver(vcl::TApplication& app, protocol::ReplyAssembler::Dispatch dispatch,
                std::function<void(bool)> setFrameTimer, Hold hold);
  ~ReplyReceiver();
  ReplyReceiver(const ReplyReceiver&) = delete;
  ReplyReceiver& operator=(const ReplyReceiver&) = delete;

  // Reader thread: queues a copy; never waits for the GUI thread.
  void Arrived(const uint8_t* bytes, uint32_t count);
  // GUI thread: what a previous connection left (queued blocks, a frame cut
  // short) is dropped; the next byte is an opcode.
  void Reset();
  // GUI thread: the frame timer ran out; the frame under way is dropped.
  void TimedOut();

  size_t QueuedBytes() const;

  static constexpr int kBlocksPerTurn = 4;
  static constexpr size_t kHoldBytes = 64 * 1024;
  static constexpr size_t kResumeBytes = 16 * 1024;

 private:
  void Turn();

  vcl::TApplication& app_;
  protocol::ReplyAssembler assembler_;
  Hold hold_;
  // Runs the next turn after the message loop has looked at input.
  std::unique_ptr<vcl::TTimer> nextTurn_;

  mutable std::mutex mutex_;  // guards the four below
  std::deque<std::vector<uint8_t>> blocks_;
  size_t queuedBytes_ = 0;
  bool turnPosted_ = false;  // a turn is posted or under way
  bool held_ = false;

  bool feeding_ = false;  // GUI thread only
};
