#pragma once
// What every reader under test tells the driver: a line per event on stdout,
// timestamped on CLOCK_MONOTONIC so that driver and reader share one clock.
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

inline int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

inline void Say(const std::string& line) {
  std::string out = line + "\n";
  if (write(STDOUT_FILENO, out.data(), out.size()) < 0) std::exit(3);
}

inline void Ack(int64_t ns) { Say(std::to_string(ns)); }

// argv: <tty> latency|throughput <count>. Latency: one ack per chunk read,
// until <count> bytes came. Throughput: one ack when <count> bytes came,
// followed by the number of reads it took.
struct ReaderArgs {
  const char* tty;
  bool latency;
  long long count;
};

inline ReaderArgs ParseReaderArgs(int argc, char** argv, int first) {
  if (argc < first + 3) {
    std::fprintf(stderr, "usage: %s <tty> latency|throughput <count>\n", argv[0]);
    std::exit(2);
  }
  return {argv[first], std::strcmp(argv[first + 1], "latency") == 0, std::atoll(argv[first + 2])};
}

// Counts what arrived and acks as the mode asks; true when done.
class Tally {
 public:
  explicit Tally(const ReaderArgs& args) : args_(args) {}
  bool Got(size_t n) {
    int64_t now = MonotonicNs();
    seen_ += static_cast<long long>(n);
    ++reads_;
    if (args_.latency) Ack(now);
    if (seen_ < args_.count) return false;
    if (!args_.latency) Say(std::to_string(now) + " " + std::to_string(reads_));
    return true;
  }

 private:
  ReaderArgs args_;
  long long seen_ = 0;
  long long reads_ = 0;
};

}  // namespace bench
