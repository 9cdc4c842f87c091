#include "vantrel/provision/Profile.h"

#include <set>

#include "vantrel/provision/JsonReader.h"
#include "vantrel/provision/ReadFile.h"
#include "vantrel/provision/TomlSettings.h"

namespace vantrel {

namespace {

using jsonread::Value;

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
  // What `read --json` prints for a PIN it keeps to itself: no PIN to write.
  if ((key == "pin" || key == "PC") && value == "********") {
    out.notes.push_back(key + ": masked (********), left as the adapter has it");
    return true;
  }
  out.settings.push_back({key, std::move(value)});
  return true;
}

bool FromJsonValue(const std::string& key, const Value& v, Profile& out,
                   std::set<std::string>& seen, std::string& error) {
  switch (v.kind) {
    case Value::Kind::Null:
      out.notes.push_back(key + ": null, left as the adapter has it");
      return true;
    case Value::Kind::String:
      return AddSetting(out, seen, key, v.text, error);
    case Value::Kind::Bool:
      return AddSetting(out, seen, key, v.boolean ? "true" : "false", error);
    case Value::Kind::Number:
      if (v.integer) return AddSetting(out, seen, key, v.text == "-0" ? "0" : v.text, error);
      break;
    case Value::Kind::Array:
    case Value::Kind::Object:
      break;
  }
  error = jsonread::Where(v) + ": " + key + ": a setting is a text, a whole number or true/false";
  return false;
}

bool FromJsonSettings(const Value& object, Profile& out, std::string& error) {
  std::set<std::string> seen;
  for (const auto& [key, value] : object.members)
    if (!FromJsonValue(key, value, out, seen, error)) return false;
  return true;
}

bool ParseJson(std::string_view text, Profile& out, std::string& error) {
  Value doc;
  if (!jsonread::Parse(text, doc, error)) return false;
  // `read --json` gives a list of results, one a port.
  if (doc.kind == Value::Kind::Array) {
    if (doc.items.size() != 1) {
      error = "a list of " + std::to_string(doc.items.size()) +
              " results; a profile holds the settings of one adapter";
      return false;
    }
    Value first = std::move(doc.items[0]);
    doc = std::move(first);
  }
  if (doc.kind != Value::Kind::Object) {
    error = jsonread::Where(doc) + ": a profile is a JSON object of settings";
    return false;
  }
  if (const Value* settings = doc.Member("settings")) {
    if (settings->kind != Value::Kind::Object) {
      error = jsonread::Where(*settings) + ": \"settings\" is not an object";
      return false;
    }
    for (const auto& [key, value] : doc.members)
      if (key != "settings" && !IsResultMember(key)) {
        error = jsonread::Where(value) + ": unknown member '" + key + "' beside \"settings\"";
        return false;
      }
    return FromJsonSettings(*settings, out, error);
  }
  return FromJsonSettings(doc, out, error);
}

bool ParseToml(std::string_view text, Profile& out, std::string& error) {
  std::vector<std::pair<std::string, std::string>> settings;
  if (!ParseTomlSettings(text, settings, error)) return false;
  std::set<std::string> seen;  // the reader refused a key twice already
  for (auto& [key, value] : settings)
    if (!AddSetting(out, seen, key, std::move(value), error)) return false;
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
  return format == ProfileFormat::Json ? ParseJson(text, out, error) : ParseToml(text, out, error);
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
