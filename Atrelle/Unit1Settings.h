#pragma once
// Where each first-generation setting sits in the main window: its field in
// TAdapterSettings and the controls that show it. What the settings are and
// their read-out and write orders is protocol/Gen1Settings.h; this table only
// places them, and the compiler checks that it places each of them.
#include <array>
#include <cstdint>
#include <string_view>

#include "Atrelle/Unit1.h"
#include "protocol/Gen1Settings.h"

struct SettingPlace {
  std::string_view key;
  const char* label;  // as the panel labels it, in what a failed write names
  // A flag or number (std::int32_t) or a text (String), in TAdapterSettings.
  std::int32_t TAdapterSettings::*number = nullptr;
  vcl::String TAdapterSettings::*text = nullptr;
  // A flag's radio buttons for "0" and "1"; the edit of any other setting.
  vcl::TRadioButton* TserialForm::*zero = nullptr;
  vcl::TRadioButton* TserialForm::*one = nullptr;
  vcl::TEdit* TserialForm::*edit = nullptr;
  // Sent back to back with the next changed setting rather than as a step of
  // its own; the write is done only once it is confirmed too.
  bool sentWithNext = false;
};

// In the table's order.
inline constexpr std::array<SettingPlace, protocol::kGen1Settings.size()> kSettingPlaces = {{
    {"UR", "UART Baud Rate", &TAdapterSettings::UR, nullptr, nullptr, nullptr, &TserialForm::hUR},
    {"DM", "Device Mode", &TAdapterSettings::DM, nullptr, &TserialForm::rbMaster,
     &TserialForm::rbSlave, nullptr, true},
    {"US", "UART Stop Bits", &TAdapterSettings::US, nullptr, nullptr, nullptr, &TserialForm::hUS},
    {"DD", "Discoverable", &TAdapterSettings::DD, nullptr, &TserialForm::rbDisD,
     &TserialForm::rbDisE, nullptr, true},
    {"UP", "UART Parity", &TAdapterSettings::UP, nullptr, nullptr, nullptr, &TserialForm::hUP},
    {"AC", "Auto ReConnect", &TAdapterSettings::AC, nullptr, &TserialForm::rbACD,
     &TserialForm::rbACE},
    {"BD", "Local Mac Address", nullptr, &TAdapterSettings::BD, nullptr, nullptr,
     &TserialForm::edLocalBD},
    {"DN", "Local Device Name", nullptr, &TAdapterSettings::DN, nullptr, nullptr,
     &TserialForm::edLocalDN},
    {"PC", "Local Device PinCode", nullptr, &TAdapterSettings::PC, nullptr, nullptr,
     &TserialForm::edLocalPC},
    {"RB", "Remote Device Mac", nullptr, &TAdapterSettings::RB, nullptr, nullptr,
     &TserialForm::edRemoteBD},
}};

namespace settings_detail {
constexpr bool PlacesMatchTheTable() {
  for (std::size_t i = 0; i < kSettingPlaces.size(); ++i) {
    const SettingPlace& p = kSettingPlaces[i];
    const protocol::Gen1Setting& s = protocol::kGen1Settings[i];
    const bool flag = s.kind == protocol::Gen1Kind::Flag;
    const bool text = s.kind == protocol::Gen1Kind::Text;
    if (p.key != s.key || (p.text != nullptr) != text || (p.number != nullptr) == text ||
        (p.zero != nullptr) != flag || (p.one != nullptr) != flag || (p.edit != nullptr) == flag)
      return false;
  }
  return true;
}
}  // namespace settings_detail
static_assert(settings_detail::PlacesMatchTheTable(),
              "every setting of protocol::kGen1Settings needs its place in the window, in order");

inline const SettingPlace& PlaceOf(std::string_view key) {
  for (const SettingPlace& p : kSettingPlaces)
    if (p.key == key) return p;
  return kSettingPlaces.front();  // not reached: the table and the places agree
}
