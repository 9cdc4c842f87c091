// ParseReplies runs on every tick of a write over the whole receive text,
// which grows with every resent command: its cost at 16 B .. 64 KB, against
// the 100 ms tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Atrelle/Unit1.h"
#include "Atrelle/Unit2.h"
#include "Atrelle/Unit3.h"

namespace {

struct Forms {
  Forms() {
    vcl::Application = &app;
    app.scheduler().SetClock(&clock);
    app.CreateForm(serialForm);
    app.CreateForm(progressForm);
    app.CreateForm(Form3);
  }
  vcl::VirtualClock clock;
  vcl::TApplication app;
};

Forms& TheForms() {
  static Forms forms;
  return forms;
}

// What a write that never completes leaves: the echo and the wrong
// confirmation of the same name, again and again.
std::string WriteTraffic(size_t size) {
  const std::string one = "ATSDNLongName#\r\nSDN:Long\r\n";
  std::string text;
  while (text.size() < size) text += one;
  text.resize(size);
  return text;
}

// Nothing recognised: every key is searched through the whole text.
std::string Noise(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

void Run(benchmark::State& state, std::string (*make)(size_t)) {
  TheForms();
  TserialForm& form = *serialForm;
  form.rxText = make(static_cast<size_t>(state.range(0)));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    form.ParseReplies();
    benchmark::DoNotOptimize(form.confirmedSettings.DN.data());
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  // One call's time as a percentage of the 100 ms tick it runs in.
  if (state.iterations() > 0)
    state.counters["pct_of_tick"] =
        100.0 * spent.count() / static_cast<double>(state.iterations()) / 0.1;
}

void BM_ParseRepliesWriteTraffic(benchmark::State& state) { Run(state, WriteTraffic); }
void BM_ParseRepliesNoise(benchmark::State& state) { Run(state, Noise); }

BENCHMARK(BM_ParseRepliesWriteTraffic)->RangeMultiplier(4)->Range(16, 64 << 10);
BENCHMARK(BM_ParseRepliesNoise)->RangeMultiplier(4)->Range(16, 64 << 10);

}  // namespace

BENCHMARK_MAIN();
