#pragma once
// What both adapter generations share: a pure state machine fed with the
// bytes the host wrote, answering with timed chunks, plus the quirks that
// tests ask for (silent, slow, split, noise).
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/quirks.h"

namespace emulator {

// One piece of what the adapter sends back, `atMs` after the request arrived.
struct Chunk {
  int64_t atMs = 0;
  std::string bytes;
  bool operator==(const Chunk&) const = default;
};
using Chunks = std::vector<Chunk>;

// A chunk waiting to reach the host at the absolute time `dueMs`.
struct DueChunk {
  int64_t dueMs = 0;
  std::string bytes;
};
using ReplyQueue = std::deque<DueChunk>;

// The host's side of the serial line, as far as the adapter can hear it.
struct LineSetting {
  int baudRate = 115200;
  int parityCode = 0;    // 0 none, 1 odd, 2 even (the code both sides use)
  int stopBitsCode = 0;  // 0 one, 1 two
  bool operator==(const LineSetting&) const = default;
};

class Adapter {
 public:
  explicit Adapter(Quirks quirks);
  virtual ~Adapter() = default;
  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;

  // The host wrote `bytes` at `nowMs`; returns what goes back, in order.
  Chunks Feed(std::string_view bytes, int64_t nowMs = 0);
  // Same, with the chunks joined (timing and splitting dropped).
  std::string Answer(std::string_view bytes, int64_t nowMs = 0);
  // Same, each chunk queued behind `queue` at the time it is due: replies
  // leave in order, however their delays compare.
  void FeedInto(ReplyQueue& queue, std::string_view bytes, int64_t nowMs);

  // Power cycle: stored settings that wait for a restart come into force.
  virtual void Restart() = 0;
  // The host closed the port: a half-received request is forgotten.
  virtual void EndSession() = 0;
  virtual int Generation() const = 0;
  // Bytes held of a request not yet complete (bounded whatever comes in).
  virtual size_t PendingBytes() const = 0;

  // The line the adapter's UART runs at now (changes only at restart).
  virtual LineSetting LineInForce() const = 0;
  // With the strict-line quirk the adapter hears nothing unless the host's
  // line matches LineInForce(), as a real UART would hear only garbage.
  void SetHostLine(const LineSetting& line) { hostLine_ = line; }
  // What a pseudo-terminal tells of the host's line: its rate only.
  void SetHostBaudRate(int rate) { hostLine_.baudRate = rate; }

  const Quirks& quirks() const { return quirks_; }
  Quirks& quirks() { return quirks_; }
  // Every complete request taken in, oldest first (the most recent
  // kReceivedLimit are kept).
  const std::deque<std::string>& Received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  int Restarts() const { return restarts_; }

  static constexpr size_t kReceivedLimit = 10000;

 protected:
  // Whole replies, one per request answered; shaping is done by Feed.
  virtual std::vector<std::string> Process(std::string_view bytes, int64_t nowMs) = 0;
  // Filler sent before a reply under the noise quirk; must never be taken by
  // the host for a reply.
  virtual std::string Noise(std::mt19937& random) = 0;
  void Record(std::string request);
  void CountRestart() { ++restarts_; }
  std::string ShortName(std::string name) const;

 private:
  Quirks quirks_;
  LineSetting hostLine_;
  std::deque<std::string> received_;
  std::mt19937 random_;
  int restarts_ = 0;
};

}  // namespace emulator
