// Reassembly throughput: a long stream of reply frames fed to the reply
// assembler in blocks as the reader delivers them (512 bytes), in single
// bytes (the worst split) and in one large block. Goal: at least 100 MB/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/ReplyAssembler.h"

namespace {

// Every reply of the protocol, repeated: short results, records, names.
std::string Stream(size_t bytes) {
  const std::string frames[] = {
      std::string("\x02\x0D\x06", 3) + "0123456789AB",
      std::string("\x03\x01\x00", 3),
      std::string("\x05\x06\x01\x04", 4) + "1234",
      std::string("\x08\x1F", 2) + "Binvane-BT" + std::string(21, '\0'),
      std::string("\x0B\x03\x05\x00\x00", 5),
      std::string("\x15\x02\x01\x00", 4),
      std::string("\xFF\x14\x01\x2C", 4) + "0013EF002C3D" + "BV-2.1",
  };
  std::string s;
  while (s.size() < bytes)
    for (const std::string& f : frames) s += f;
  return s;
}

void Reassemble(benchmark::State& state) {
  const size_t block = static_cast<size_t>(state.range(0));
  const std::string stream = Stream(1 << 20);
  uint64_t frames = 0;
  protocol::ReplyAssembler assembler(
      [&](uint8_t, uint8_t n, const uint8_t* p) {
        frames += n;
        benchmark::DoNotOptimize(p);
      },
      [](bool) {});
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += block)
      assembler.Feed(bytes + at, static_cast<uint32_t>(std::min(block, stream.size() - at)));
  }
  benchmark::DoNotOptimize(frames);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

BENCHMARK(Reassemble)->Arg(512)->Arg(1)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
