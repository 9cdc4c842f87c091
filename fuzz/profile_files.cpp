// What a bench hands a provisioning run: a profile as JSON and as TOML, a
// manifest, and the values' templates expanded for an adapter. Each either
// parses or gives a reason; nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vantrel/provision/Manifest.h"
#include "vantrel/provision/Profile.h"
#include "vantrel/provision/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  for (vantrel::ProfileFormat format :
       {vantrel::ProfileFormat::Json, vantrel::ProfileFormat::Toml}) {
    vantrel::Profile profile;
    if (!vantrel::ParseProfile(text, format, profile, error) && error.empty()) std::abort();
  }
  vantrel::Manifest manifest;
  error.clear();
  if (!vantrel::ParseManifest(text, manifest, error)) {
    if (error.empty()) std::abort();
  } else {
    const vantrel::AdapterIdentity adapter{"COM3", "/dev/ttyUSB0", "A10K3", "0011AABBCCDD", 3};
    if (const auto settings = manifest.SettingsFor(adapter)) {
      for (const vantrel::ProfileSetting& s : *settings) {
        std::string out;
        vantrel::ExpandTemplate(s.value, adapter, out, error);
      }
    }
  }
  std::string out;
  error.clear();
  if (!vantrel::ExpandTemplate(text, {}, out, error) && error.empty()) std::abort();
  return 0;
}
