/*
 * Serves registry reads and writes from a user hive file, and the local machine's root from a
 * serial port map built on each read. Opening a key copies it into key_, and value reads come from
 * that snapshot until the key is opened, written or closed. Writes go through Update, which hands
 * a change to UpdateHiveFile. A failed open sets lastError_ and returns false, while a failed
 * write sets it and throws.
 */
#include "vcl/Registry.h"

#include <cerrno>
#include <cstdio>
#include <functional>

#include "registry/hive_file.h"
#include "registry/locations.h"
#include "registry/serial_map.h"

namespace vcl {
namespace {

std::string_view RootName(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? registry::kLocalMachineRoot : registry::kCurrentUserRoot;
}

// One line on standard error, in one write so that threads never interleave.
void Tell(const std::string& what) {
  const std::string line = std::string(program_invocation_short_name) + ": " + what + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
}

// A change of the user's file; a damaged file set aside, or a change that
// failed, is told on standard error. Returns the reason of a failure, "" on success.
std::string Update(const std::string& hivePath, HKEY root,
                   const std::function<bool(registry::Hive&)>& change, int& err) {
  std::string aside;
  registry::IoResult r = registry::UpdateHiveFile(hivePath, RootName(root), change,
                                                  registry::DefaultFileOps(), &aside);
  if (!aside.empty()) Tell(hivePath + " did not read whole; kept as it was in " + aside);
  err = r.err;
  if (r.ok()) return {};
  const std::string reason = hivePath + ": " + r.Message();
  Tell("cannot save " + reason);
  return reason;
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

// Closes first, because path_ and key_ belong to the old root.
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

// A leading backslash, or no open key, resolves from the root; otherwise the key is joined to
// path_. With Software\App open, Ports becomes Software\App\Ports, while \Ports starts at the
// root.
String TRegistry::Resolve(const String& key) const {
  if (!key.empty() && key[0] == '\\') return registry::NormalizeKeyPath(key);
  if (!open_) return registry::NormalizeKeyPath(key);
  return registry::NormalizeKeyPath(path_ + "\\" + key);
}

// The members that describe the open key change only at the end, so a failed open leaves the
// earlier key open and alters only lastError_.
bool TRegistry::Open(const String& key, bool canCreate, bool readOnly) {
  String path = Resolve(key);
  // An empty path is the root itself and skips the check.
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
    int err = 0;
    // The file may have changed since ReadRoot, so existence is tested again on the hive being
    // updated, and that hive is copied out for the snapshot below.
    Update(
        hivePath, root_,
        [&](registry::Hive& h) {
          if (!h.KeyExists(path)) h.CreateKey(path);
          hive = h;
          return true;
        },
        err);
    if (err != 0) {
      lastError_ = err;
      return false;
    }
  }

  // Null from FindKey gives an empty snapshot; the open still succeeds and reads find no values.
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

// Leaves hivePath empty for the local machine, which has no file to save to. A root other than
// that one is read as the current user's.
registry::Hive TRegistry::ReadRoot(std::string& hivePath) const {
  comm::DeviceRoots roots = comm::DeviceRoots::System();
  hivePath.clear();
  if (root_ == HKEY_LOCAL_MACHINE) return registry::SerialCommMap(roots);
  hivePath = registry::UserHivePath(roots);
  return registry::LoadHiveFile(hivePath, RootName(root_)).hive;
}

// Reads the root afresh, so unlike ValueExists it does not depend on the snapshot.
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

// The new snapshot is copied from the updated hive but moved into key_ only once the save has
// worked, so a failure keeps the old values readable.
void TRegistry::WriteString(const String& Name, const String& Value) {
  auto fail = [&](int err, const String& reason) {
    lastError_ = err;
    throw ERegistryException("Failed to set data for '" + Name + "'", reason);
  };
  // Open makes every local machine key read only, so writes to one end here.
  if (!open_ || !writable_) fail(EACCES, "no key is open for writing");
  if (!registry::ValidValueName(Name)) fail(EINVAL, "a value name holds no line break");

  registry::Key written;
  int err = 0;
  const std::string reason = Update(
      hivePath_, root_,
      [&](registry::Hive& h) {
        h.SetString(path_, Name, Value);
        written = *h.FindKey(path_);
        return true;
      },
      err);
  if (err != 0) fail(err, reason);
  key_ = std::move(written);
}

// Needs no open key, though relative keys still resolve against one. All entries are checked
// before the single update, so one bad name stops the whole batch. The snapshot of an open key is
// not refreshed.
void TRegistry::WriteStrings(const std::vector<KeyValue>& values) {
  if (values.empty()) return;
  auto fail = [&](int err, const String& reason) {
    lastError_ = err;
    throw ERegistryException("Failed to set data for '" + values.front().name + "'", reason);
  };
  if (root_ == HKEY_LOCAL_MACHINE) fail(EACCES, "the local machine's keys are read only");
  std::vector<String> paths;
  for (const KeyValue& v : values) {
    paths.push_back(Resolve(v.key));
    if (!registry::ValidKeyPath(paths.back()) || !registry::ValidValueName(v.name))
      fail(EINVAL, "not a key and value name the file can hold");
  }
  // Worked out here because hivePath_ is empty when no key is open.
  const std::string hivePath = registry::UserHivePath(comm::DeviceRoots::System());
  int err = 0;
  const std::string reason = Update(
      hivePath, root_,
      [&](registry::Hive& h) {
        for (size_t i = 0; i < values.size(); ++i)
          h.SetString(paths[i], values[i].name, values[i].value);
        return true;
      },
      err);
  if (err != 0) fail(err, reason);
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
