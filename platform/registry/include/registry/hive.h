#pragma once
// A registry hive in memory: keys by path, each with its values. Key and value
// names compare case-insensitively, as on Windows, and keep the case in which
// they were first written.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace registry {

enum class ValueType {
  String,  // REG_SZ; `data` is its bytes
  Other,   // any other type read from a file; `data` is its text after '=', kept as is
};

struct Value {
  std::string name;
  ValueType type = ValueType::String;
  std::string data;
  bool operator==(const Value&) const = default;
};

struct Key {
  std::string path;           // "Software\Vantrel", below the hive's root, no leading '\'
  std::vector<Value> values;  // in the order first written
  bool operator==(const Key&) const = default;
};

bool SameName(std::string_view a, std::string_view b);

// "\Software\\Vantrel\" → "Software\Vantrel": no leading, trailing or doubled '\'.
std::string NormalizeKeyPath(std::string_view path);

// Text the file format can hold between quotes: no line breaks or NULs.
bool Quotable(std::string_view text);
// Names that the file format can hold: quotable; key path components are
// also non-empty.
inline bool ValidValueName(std::string_view name) { return Quotable(name); }
bool ValidKeyPath(std::string_view normalizedPath);

const Value* FindValue(const Key& key, std::string_view name);

// Keys and values are found through an index by their upper-cased names, so
// that loading a file of n keys and values takes time in proportion to n.
// Every key above a stored key is stored too.
class Hive {
 public:
  // The key with exactly this path, or null. Paths are normalized first.
  const Key* FindKey(std::string_view path) const;
  // True for a stored key and for every key above one; the root ("") exists.
  bool KeyExists(std::string_view path) const;
  // The key, created with every missing key above it. Path must be valid.
  Key& CreateKey(std::string_view path);
  // Creates the key if needed; replaces a value of the same name in place.
  void SetString(std::string_view keyPath, std::string_view name, std::string_view data);
  void SetValue(std::string_view keyPath, Value value);

  const std::vector<Key>& Keys() const { return keys_; }
  bool operator==(const Hive& other) const { return keys_ == other.keys_; }

 private:
  using Index = std::unordered_map<std::string, size_t>;  // upper-cased name → position
  Key& AddKey(std::string path);

  std::vector<Key> keys_;          // in the order created
  Index keyIndex_;                 // of keys_
  std::vector<Index> valueIndex_;  // of each key's values, beside keys_
};

}  // namespace registry
