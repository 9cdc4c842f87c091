// Loading HKCU.reg when other programs keep their keys in it: the parse alone
// and Binvane's start-up reads (the last port and baud rate, each level of
// each key opened as TRegistry does), from 64 KiB to the 1 MiB a hive file
// may hold, against the floor of reading the same bytes whole.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "comm/device_roots.h"
#include "files/read_whole.h"
#include "registry/hive_file.h"
#include "registry/locations.h"
#include "registry/reg_text.h"
#include "vcl/Registry.h"

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// Other programs' keys, four levels deep, until `size` bytes, then ours.
std::string ForeignHive(size_t size) {
  std::string text = "Windows Registry Editor Version 5.00\r\n";
  for (int app = 0; text.size() + 400 < size; ++app) {
    text += "\r\n[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(app % 50) + "\\App" +
            std::to_string(app) + "\\Settings]\r\n";
    for (int v = 0; v < 4 && text.size() + 400 < size; ++v)
      text += "\"Value" + std::to_string(v) + "\"=\"data of app " + std::to_string(app) + "\"\r\n";
  }
  text +=
      "\r\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter\\COM Last Opened]\r\n"
      "\"COM Last Opened\"=\"\\\\\\\\.\\\\COM5\"\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Serial Adapter\\COM Baud Last Opened]\r\n"
      "\"COM Baud Last Opened\"=\"115200\"\r\n";
  return text;
}

// A private $CONFIG holding the hive of `size` bytes.
struct Config {
  explicit Config(size_t size) {
    char pattern[] = "/tmp/registry-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    roots = {dir + "/vantrel", dir + "/sys", dir + "/dev"};
    std::filesystem::create_directories(roots.config);
    hive = registry::UserHivePath(roots);
    std::ofstream(hive, std::ios::binary) << ForeignHive(size);
  }
  ~Config() { std::filesystem::remove_all(dir); }
  std::string dir, hive;
  comm::DeviceRoots roots;
};

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void ReadBytesAlone(benchmark::State& state) {
  Config config(static_cast<size_t>(state.range(0)));
  std::string text;
  for (auto _ : state) {
    files::ReadWhole(config.hive, text);
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state);
}

void LoadHiveFile(benchmark::State& state) {
  Config config(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    registry::LoadedHive loaded = registry::LoadHiveFile(config.hive, kRoot);
    if (!loaded.complete) state.SkipWithError("the hive did not load whole");
    benchmark::DoNotOptimize(loaded.hive.Keys().data());
  }
  SetBytes(state);
}

// What Binvane's start-up asks of the registry: two values, each key level
// opened in turn (every open reads the file again).
void BinvaneStartupReads(benchmark::State& state) {
  Config config(static_cast<size_t>(state.range(0)));
  comm::ScopedDeviceRoots roots(config.roots);
  for (auto _ : state) {
    for (const char* value : {"COM Last Opened", "COM Baud Last Opened"}) {
      vcl::TRegistry reg;
      reg.SetRootKey(vcl::HKEY_CURRENT_USER);
      reg.OpenKeyReadOnly("Software");
      for (const char* key : {"Vantrel", "Serial Adapter", value})
        if (!reg.OpenKeyReadOnly(key)) state.SkipWithError("a key of ours is missing");
      benchmark::DoNotOptimize(reg.ReadString(value));
    }
  }
  SetBytes(state);
}

constexpr int64_t kKiB = 1024;
BENCHMARK(ReadBytesAlone)
    ->RangeMultiplier(4)
    ->Range(64 * kKiB, 1024 * kKiB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadHiveFile)
    ->RangeMultiplier(4)
    ->Range(64 * kKiB, 1024 * kKiB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BinvaneStartupReads)
    ->RangeMultiplier(4)
    ->Range(64 * kKiB, 1024 * kKiB)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
