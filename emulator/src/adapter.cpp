#include "emulator/adapter.h"

#include <algorithm>

namespace emulator {

Adapter::Adapter(Quirks quirks) : quirks_(std::move(quirks)), random_(quirks_.noiseSeed) {}

Chunks Adapter::Feed(std::string_view bytes, int64_t nowMs) {
  if (quirks_.silent) return {};
  if (quirks_.strictLine && !(hostLine_ == LineInForce())) return {};
  if (quirks_.onlyBaud > 0 && hostLine_.baudRate != quirks_.onlyBaud) {
    if (!quirks_.garbledEcho || Generation() != 1 || bytes.empty()) return {};
    std::string garbled;
    for (unsigned char c : bytes) garbled += static_cast<char>(0x80 | (c ^ 0x55));
    return {{0, garbled}};
  }
  Chunks out;
  int64_t at = quirks_.slowMs > 0 ? quirks_.slowMs : 0;
  const int64_t gap = quirks_.splitGapMs > 0 ? quirks_.splitGapMs : 0;
  for (std::string& reply : Process(bytes, nowMs)) {
    if (quirks_.noise) out.push_back({at, Noise(random_)});
    if (!quirks_.split) {
      out.push_back({at, std::move(reply)});
      continue;
    }
    for (char c : reply) {
      out.push_back({at, std::string(1, c)});
      at += gap;
    }
  }
  return out;
}

std::string Adapter::Answer(std::string_view bytes, int64_t nowMs) {
  std::string text;
  for (const Chunk& chunk : Feed(bytes, nowMs)) text += chunk.bytes;
  return text;
}

void Adapter::FeedInto(ReplyQueue& queue, std::string_view bytes, int64_t nowMs) {
  int64_t last = queue.empty() ? nowMs : queue.back().dueMs;
  for (Chunk& chunk : Feed(bytes, nowMs)) {
    last = std::max(last, nowMs + chunk.atMs);
    queue.push_back({last, std::move(chunk.bytes)});
  }
}

void Adapter::Record(std::string request) {
  if (received_.size() == kReceivedLimit) received_.pop_front();
  received_.push_back(std::move(request));
}

std::string Adapter::ShortName(std::string name) const {
  if (quirks_.shortNames > 0 && name.size() > static_cast<size_t>(quirks_.shortNames))
    name.resize(quirks_.shortNames);
  return name;
}

}  // namespace emulator
