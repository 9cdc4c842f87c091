/*
 * Stores keys and their values in vectors, in order of creation, and finds them through hash maps
 * from folded name to position. The key list, its index and the list of value indexes must grow
 * together, since the entry at a position in one belongs to the key at that position in the other.
 * Nothing is removed, so stored positions stay valid.
 */
#include "registry/hive.h"

#include <algorithm>
#include <cctype>

namespace registry {
namespace {

// The cast matters for bytes above 127: toupper is undefined for a negative char.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The form under which names are indexed: as SameName compares them.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = Upper(c);
  return out;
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
  // The length is given because the view would otherwise end at the NUL and leave it out of the
  // search.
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
  auto it = keyIndex_.find(Folded(NormalizeKeyPath(path)));
  return it == keyIndex_.end() ? nullptr : &keys_[it->second];
}

bool Hive::KeyExists(std::string_view path) const {
  // Every key above a stored one is stored, so the key itself tells.
  return NormalizeKeyPath(path).empty() || FindKey(path) != nullptr;
}

// The caller must know that the path is new: for a known one the index would keep the old position
// while a second key was stored. Adding a key may move the vector, so references and pointers to
// keys from before do not survive it.
Key& Hive::AddKey(std::string path) {
  keyIndex_.emplace(Folded(path), keys_.size());
  keys_.push_back({std::move(path), {}});
  valueIndex_.emplace_back();
  return keys_.back();
}

Key& Hive::CreateKey(std::string_view path) {
  const std::string wanted = NormalizeKeyPath(path);
  // The root is stored only when asked for by itself; creating "A\B" adds "A" and "A\B" but no
  // root.
  if (wanted.empty()) {  // the root's own section
    auto it = keyIndex_.find(wanted);
    return it != keyIndex_.end() ? keys_[it->second] : AddKey(wanted);
  }
  // Each level keeps the case it already has; missing parents get sections of
  // their own, as an export would show them.
  std::string built;
  size_t at = 0;
  for (size_t start = 0; start < wanted.size(); start = at + 1) {
    at = wanted.find('\\', start);
    if (at == std::string::npos) at = wanted.size();
    std::string level = built.empty() ? std::string() : built + '\\';
    level.append(wanted, start, at - start);
    auto it = keyIndex_.find(Folded(level));
    // With "Software" stored, creating "software\X" finds the first level, takes over its spelling
    // and adds "Software\X". The path is copied into built, so a later AddKey that moves the keys
    // does no harm.
    built = it != keyIndex_.end() ? keys_[it->second].path : AddKey(level).path;
  }
  return keys_[keyIndex_.at(Folded(built))];
}

void Hive::SetValue(std::string_view keyPath, Value value) {
  Key& key = CreateKey(keyPath);
  // The key lies inside the vector, so its distance from the start is its position, which also
  // selects its value index.
  Index& values = valueIndex_[static_cast<size_t>(&key - keys_.data())];
  auto [it, added] = values.emplace(Folded(value.name), key.values.size());
  if (added) {
    key.values.push_back(std::move(value));
    return;
  }
  // The name is left alone, so the value keeps its first spelling and its place.
  Value& old = key.values[it->second];
  old.type = value.type;
  old.data = std::move(value.data);
}

void Hive::SetString(std::string_view keyPath, std::string_view name, std::string_view data) {
  SetValue(keyPath, {std::string(name), ValueType::String, std::string(data)});
}

}  // namespace registry
