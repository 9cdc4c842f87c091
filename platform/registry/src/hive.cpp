#include "registry/hive.h"

#include <algorithm>
#include <cctype>

namespace registry {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// `path` lies below `ancestor` (or is it).
bool IsAtOrBelow(std::string_view path, std::string_view ancestor) {
  if (ancestor.empty()) return true;
  if (path.size() < ancestor.size() || !SameName(path.substr(0, ancestor.size()), ancestor))
    return false;
  return path.size() == ancestor.size() || path[ancestor.size()] == '\\';
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string NormalizeKeyPath(std::string_view path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('\\', i);
    if (end == std::string_view::npos) end = path.size();
    if (end > i) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(i, end - i));
    }
    i = end + 1;
  }
  return out;
}

bool Quotable(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool ValidKeyPath(std::string_view path) {
  return !path.empty() && ValidValueName(path) && NormalizeKeyPath(path) == path;
}

const Value* FindValue(const Key& key, std::string_view name) {
  for (const Value& v : key.values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

const Key* Hive::FindKey(std::string_view path) const {
  std::string normalized = NormalizeKeyPath(path);
  for (const Key& k : keys_)
    if (SameName(k.path, normalized)) return &k;
  return nullptr;
}

Key* Hive::FindKey(std::string_view path) {
  return const_cast<Key*>(static_cast<const Hive*>(this)->FindKey(path));
}

bool Hive::KeyExists(std::string_view path) const {
  std::string normalized = NormalizeKeyPath(path);
  if (normalized.empty()) return true;
  return std::any_of(keys_.begin(), keys_.end(),
                     [&](const Key& k) { return IsAtOrBelow(k.path, normalized); });
}

Key& Hive::CreateKey(std::string_view path) {
  std::string wanted = NormalizeKeyPath(path);
  // Each level keeps the case it already has; missing parents get sections of
  // their own, as an export would show them.
  std::string built;
  for (size_t end = 0; end != std::string::npos;) {
    end = wanted.find('\\', end + 1);
    std::string_view prefix(wanted.data(), end == std::string::npos ? wanted.size() : end);
    built = prefix;
    for (const Key& k : keys_) {
      if (IsAtOrBelow(k.path, prefix)) {
        built = k.path.substr(0, prefix.size());
        break;
      }
    }
    if (!FindKey(built)) keys_.push_back({built, {}});
    if (end != std::string::npos) wanted.replace(0, built.size(), built);
  }
  return *FindKey(wanted);
}

void Hive::SetValue(std::string_view keyPath, Value value) {
  Key& key = CreateKey(keyPath);
  for (Value& v : key.values) {
    if (SameName(v.name, value.name)) {
      v.type = value.type;
      v.data = std::move(value.data);
      return;
    }
  }
  key.values.push_back(std::move(value));
}

void Hive::SetString(std::string_view keyPath, std::string_view name, std::string_view data) {
  SetValue(keyPath, {std::string(name), ValueType::String, std::string(data)});
}

}  // namespace registry
