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
  key_ = {};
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
  std::string hivePath;
  registry::Hive hive = ReadRoot(hivePath);
  if (root_ == HKEY_LOCAL_MACHINE) {
    readOnly = true;  // nothing there may be written or created
    canCreate = false;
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

  const registry::Key* k = hive.FindKey(path);
  key_ = k ? *k : registry::Key{};
  open_ = true;
  writable_ = !readOnly;
  path_ = path;
  hivePath_ = hivePath;
  return true;
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) { return Open(Key, CanCreate, false); }

bool TRegistry::OpenKeyReadOnly(const String& Key) { return Open(Key, false, true); }

registry::Hive TRegistry::ReadRoot(std::string& hivePath) const {
  comm::DeviceRoots roots = registry::CurrentRoots();
  hivePath.clear();
  if (root_ == HKEY_LOCAL_MACHINE) return registry::SerialCommMap(roots);
  hivePath = registry::UserHivePath(roots);
  return registry::LoadHiveFile(hivePath, RootName(root_)).hive;
}

bool TRegistry::KeyExists(const String& Key) const {
  std::string hivePath;
  return ReadRoot(hivePath).KeyExists(Resolve(Key));
}

bool TRegistry::ValueExists(const String& Name) const {
  return registry::FindValue(key_, Name) != nullptr;
}

String TRegistry::ReadString(const String& Name) const {
  // Data of another type reads as empty rather than failing: a hand-edited
  // file must not stop the programs at start-up.
  const registry::Value* v = registry::FindValue(key_, Name);
  return v && v->type == registry::ValueType::String ? v->data : String();
}

void TRegistry::WriteString(const String& Name, const String& Value) {
  auto fail = [&](int err) {
    lastError_ = err;
    throw ERegistryException("Failed to set data for '" + Name + "'");
  };
  if (!open_ || !writable_) fail(EACCES);
  if (!registry::ValidValueName(Name)) fail(EINVAL);

  registry::Key written;
  registry::IoResult r =
      registry::UpdateHiveFile(hivePath_, RootName(root_), [&](registry::Hive& h) {
        h.SetString(path_, Name, Value);
        written = *h.FindKey(path_);
        return true;
      });
  if (!r.ok()) fail(r.err);
  key_ = std::move(written);
}

std::vector<String> TRegistry::GetValueNames() const {
  std::vector<String> names;
  for (const registry::Value& v : key_.values) names.push_back(v.name);
  return names;
}

void TRegistry::GetValueNames(TStrings& Strings) const {
  Strings.Clear();
  for (const registry::Value& v : key_.values) Strings.Add(v.name);
}

}  // namespace vcl
