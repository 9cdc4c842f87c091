#pragma once
// A profile: the settings every adapter of a run is given, from a JSON or
// TOML file. `vantrel read --json` output is a profile too.
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct ProfileSetting {
  std::string key;
  std::string value;  // as KEY=VALUE would give it: 9600, true, Shop-{n}
};

struct Profile {
  std::vector<ProfileSetting> settings;
  std::vector<std::string> notes;  // what was left out, and why
};

enum class ProfileFormat { Json, Toml };

// By the name's extension (.json, .toml), else by the first character.
ProfileFormat GuessProfileFormat(const std::string& path, std::string_view text);

// False, with the reason in `error`, when the text is no profile. A profile
// may hold no setting (a manifest may give them all).
bool ParseProfile(std::string_view text, ProfileFormat format, Profile& out, std::string& error);
bool LoadProfile(const std::string& path, Profile& out, std::string& error);

}  // namespace vantrel
