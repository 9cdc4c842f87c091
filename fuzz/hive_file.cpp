// HKCU.reg as found on disk, whatever it holds: loading never fails for its
// content, a change leaves a file that reads back whole with the change in
// it, and a damaged original is kept beside it.
#include "registry/hive_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::ScratchDir() + "/hive";
  const std::string path = dir + "/HKCU.reg";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

  registry::LoadedHive loaded = registry::LoadHiveFile(path, kRoot);
  if (!loaded.read.ok() || !loaded.exists) std::abort();
  registry::IoResult r = registry::UpdateHiveFile(path, kRoot, [](registry::Hive& h) {
    h.SetString("Software\\Vantrel\\Fuzz", "Port", "COM1");
    return true;
  });
  if (!r.ok()) std::abort();
  registry::LoadedHive after = registry::LoadHiveFile(path, kRoot);
  if (!after.complete) std::abort();
  registry::Hive expected = loaded.hive;
  expected.SetString("Software\\Vantrel\\Fuzz", "Port", "COM1");
  if (!(after.hive == expected)) std::abort();
  // What is not ours comes back as it was, where it was.
  if (!(after.foreign == loaded.foreign)) std::abort();
  if (!loaded.complete && !std::filesystem::exists(path + ".damaged")) std::abort();
  return 0;
}
