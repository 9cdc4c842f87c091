#pragma once
// Reads a fuzz input as a script: single bytes that choose a step, and
// length-prefixed pieces of text (past the end everything reads as zero);
// and a private folder for the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
  // A piece of at most `max` bytes, its length given by the byte before it.
  std::string Piece(size_t max = 255) {
    size_t n = Byte();
    if (n > max) n = max;
    if (n > size_ - at_) n = size_ - at_;
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }
  std::string_view Rest() {
    std::string_view s(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A private folder for the whole run, removed at exit. The name is never
// destroyed, as the exit handler that removes the folder still needs it.
inline const std::string& ScratchDir() {
  static const std::string* const dir = [] {
    char name[] = "/tmp/vantrel-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    auto* path = new std::string(name);
    std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
    return path;
  }();
  return *dir;
}

}  // namespace fuzz
