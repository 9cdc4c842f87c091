#include "vcl/Registry.h"

#include <cerrno>

#include "registry/hive_file.h"
#include "registry/locations.h"
#include "registry/serial_map.h"

namespace vcl {
namespace {

std::string_view RootName(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? registry::kLocalMachineRoot : registry::kCurrentUserRoot;
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  root_ = root;
}

void TRegistry::CloseKey() {
  open_ = false;
  writable_ = false;
  path_.clear();
  hivePath_.clear();
  values_.clear();
}

String TRegistry::Resolve(const String& key) const {
  if (!key.empty() && key[0] == '\\') return registry::NormalizeKeyPath(key);
  if (!open_) return registry::NormalizeKeyPath(key);
  return registry::NormalizeKeyPath(path_ + "\\" + key);
}

bool TRegistry::Open(const String& key, bool canCreate, bool readOnly) {
  String path = Resolve(key);
  if (!path.empty() && !registry::ValidKeyPath(path)) {
    lastError_ = EINVAL;
    return false;
  }
  comm::DeviceRoots roots = registry::CurrentRoots();
  std::string hivePath;
  registry::Hive hive;
  if (root_ == HKEY_LOCAL_MACHINE) {
    hive = registry::SerialCommMap(roots);  // nothing there may be written or created
    readOnly = true;
    canCreate = false;
  } else {
    hivePath = registry::UserHivePath(roots);
    hive = registry::LoadHiveFile(hivePath, RootName(root_)).hive;
  }

  if (!hive.KeyExists(path)) {
    if (!canCreate) {
      lastError_ = ENOENT;
      return false;
    }
    registry::IoResult r =
        registry::UpdateHiveFile(hivePath, RootName(root_), [&](registry::Hive& h) {
          if (!h.KeyExists(path)) h.CreateKey(path);
          hive = h;
          return true;
        });
    if (!r.ok()) {
      lastError_ = r.err;
      return false;
    }
  }

  values_.clear();
  if (const registry::Key* k = hive.FindKey(path)) {
    for (const registry::Value& v : k->values)
      values_.push_back({v.name, v.type == registry::ValueType::String, v.data});
  }
  open_ = true;
  writable_ = !readOnly;
  path_ = path;
  hivePath_ = hivePath;
  return true;
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) { return Open(Key, CanCreate, false); }

bool TRegistry::OpenKeyReadOnly(const String& Key) { return Open(Key, false, true); }

bool TRegistry::KeyExists(const String& Key) const {
  String path = Resolve(Key);
  comm::DeviceRoots roots = registry::CurrentRoots();
  if (root_ == HKEY_LOCAL_MACHINE) return registry::SerialCommMap(roots).KeyExists(path);
  return registry::LoadHiveFile(registry::UserHivePath(roots), RootName(root_))
      .hive.KeyExists(path);
}

const TRegistry::StoredValue* TRegistry::Find(const String& name) const {
  for (const StoredValue& v : values_)
    if (registry::SameName(v.name, name)) return &v;
  return nullptr;
}

bool TRegistry::ValueExists(const String& Name) const { return Find(Name) != nullptr; }

String TRegistry::ReadString(const String& Name) const {
  // Data of another type reads as empty rather than failing: a hand-edited
  // file must not stop the programs at start-up.
  const StoredValue* v = Find(Name);
  return v && v->isString ? v->data : String();
}

void TRegistry::WriteString(const String& Name, const String& Value) {
  auto fail = [&](int err) {
    lastError_ = err;
    throw ERegistryException("Failed to set data for '" + Name + "'");
  };
  if (!open_ || !writable_) fail(EACCES);
  if (!registry::ValidValueName(Name)) fail(EINVAL);

  std::vector<StoredValue> written;
  registry::IoResult r =
      registry::UpdateHiveFile(hivePath_, RootName(root_), [&](registry::Hive& h) {
        h.SetString(path_, Name, Value);
        for (const registry::Value& v : h.FindKey(path_)->values)
          written.push_back({v.name, v.type == registry::ValueType::String, v.data});
        return true;
      });
  if (!r.ok()) fail(r.err);
  values_ = std::move(written);
}

std::vector<String> TRegistry::GetValueNames() const {
  std::vector<String> names;
  for (const StoredValue& v : values_) names.push_back(v.name);
  return names;
}

void TRegistry::GetValueNames(TStrings& Strings) const {
  Strings.Clear();
  for (const StoredValue& v : values_) Strings.Add(v.name);
}

}  // namespace vcl
