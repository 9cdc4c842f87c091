#include "Profile.h"

#include <nlohmann/json.hpp>
#include <set>

#include "ReadFile.h"
#include "TomlSettings.h"

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// Members of a `read --json` result that describe the port, not a setting.
bool IsResultMember(const std::string& key) {
  static const std::set<std::string> members = {
      "port", "device",  "status",  "error",     "generation",
      "baud", "address", "written", "restarted", "firmware",
      "usb",  "notes",   "before",  "after",     "restart_pending"};
  return members.count(key) != 0;
}

bool AddSetting(Profile& out, std::set<std::string>& seen, const std::string& key,
                std::string value, std::string& error) {
  if (!seen.insert(key).second) {
    error = key + " is given twice";
    return false;
  }
  out.settings.push_back({key, std::move(value)});
  return true;
}

bool FromJsonValue(const std::string& key, const Json& v, Profile& out, std::set<std::string>& seen,
                   std::string& error) {
  if (v.is_null()) {
    out.notes.push_back(key + ": null, left as the adapter has it");
    return true;
  }
  if (v.is_string()) return AddSetting(out, seen, key, v.get<std::string>(), error);
  if (v.is_boolean()) return AddSetting(out, seen, key, v.get<bool>() ? "true" : "false", error);
  if (v.is_number_integer() || v.is_number_unsigned())
    return AddSetting(out, seen, key, v.dump(), error);
  error = key + ": a setting is a text, a whole number or true/false";
  return false;
}

bool FromJsonSettings(const Json& object, Profile& out, std::string& error) {
  std::set<std::string> seen;
  for (const auto& [key, value] : object.items())
    if (!FromJsonValue(key, value, out, seen, error)) return false;
  return true;
}

bool ParseJson(std::string_view text, Profile& out, std::string& error) {
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  // `read --json` gives a list of results, one a port.
  if (doc.is_array()) {
    if (doc.size() != 1) {
      error = "a list of " + std::to_string(doc.size()) +
              " results; a profile holds the settings of one adapter";
      return false;
    }
    doc = doc[0];
  }
  if (!doc.is_object()) {
    error = "a profile is a JSON object of settings";
    return false;
  }
  if (doc.contains("settings")) {
    const Json& settings = doc["settings"];
    if (!settings.is_object()) {
      error = "\"settings\" is not an object";
      return false;
    }
    for (const auto& [key, value] : doc.items())
      if (key != "settings" && !IsResultMember(key)) {
        error = "unknown member '" + key + "' beside \"settings\"";
        return false;
      }
    return FromJsonSettings(settings, out, error);
  }
  return FromJsonSettings(doc, out, error);
}

bool ParseToml(std::string_view text, Profile& out, std::string& error) {
  std::vector<std::pair<std::string, std::string>> settings;
  if (!ParseTomlSettings(text, settings, error)) return false;
  for (auto& [key, value] : settings) out.settings.push_back({std::move(key), std::move(value)});
  return true;
}

}  // namespace

ProfileFormat GuessProfileFormat(const std::string& path, std::string_view text) {
  auto endsWith = [&path](std::string_view tail) {
    return path.size() >= tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (endsWith(".toml")) return ProfileFormat::Toml;
  if (endsWith(".json")) return ProfileFormat::Json;
  const size_t first = text.find_first_not_of(" \t\r\n");
  const bool json = first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
  return json ? ProfileFormat::Json : ProfileFormat::Toml;
}

bool ParseProfile(std::string_view text, ProfileFormat format, Profile& out, std::string& error) {
  out = {};
  const bool ok =
      format == ProfileFormat::Json ? ParseJson(text, out, error) : ParseToml(text, out, error);
  if (ok && out.settings.empty()) {
    error = "the profile holds no setting";
    return false;
  }
  return ok;
}

bool LoadProfile(const std::string& path, Profile& out, std::string& error) {
  std::string content;
  if (!ReadSmallFile(path, content, error)) return false;
  if (!ParseProfile(content, GuessProfileFormat(path, content), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace vantrel
