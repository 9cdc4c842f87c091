#pragma once
// The registry accessor. HKEY_CURRENT_USER is the user's hive file, read anew
// at every OpenKey and never held open; HKEY_LOCAL_MACHINE holds only the
// system's serial port list, synthesized from the COM name map (read only).
#include <vector>

#include "registry/hive.h"
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

namespace vcl {

enum HKEY : unsigned { HKEY_CURRENT_USER = 0x80000001u, HKEY_LOCAL_MACHINE = 0x80000002u };

class TRegistry : public TObject {
 public:
  TRegistry();  // RootKey HKEY_CURRENT_USER, no key open
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;
  const char* ClassName() const override { return "TRegistry"; }

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);  // closes the open key
  // The open key's path below the root ("Software\Vantrel"); "" when none is open.
  const String& CurrentPath() const { return path_; }

  // A key starting with '\' is taken from the root, any other below the open
  // key (or the root when none is open). With CanCreate, a missing key is
  // created with every missing key above it. On failure the open key stays.
  bool OpenKey(const String& Key, bool CanCreate);
  bool OpenKeyReadOnly(const String& Key);  // never creates
  void CloseKey();
  bool KeyExists(const String& Key) const;  // relative as in OpenKey

  bool ValueExists(const String& Name) const;
  // "" when no key is open, the value is missing, or it is not a string.
  String ReadString(const String& Name) const;
  // Raises ERegistryException "Failed to set data for '<Name>'" when no key is
  // open for writing or the hive file cannot be written; LastError() says why,
  // and so do the exception's Detail() and a line on standard error.
  void WriteString(const String& Name, const String& Value);
  // Several values, each in its key (relative as in OpenKey, created when
  // missing), written as one change of the file: another process reads all
  // of them or none. Raises as WriteString, naming the first value.
  struct KeyValue {
    String key, name, value;
  };
  void WriteStrings(const std::vector<KeyValue>& values);
  // Replaces the list's contents with the open key's value names, in the
  // registry's order (as first written).
  void GetValueNames(TStrings& Strings) const;
  std::vector<String> GetValueNames() const;

  int LastError() const { return lastError_; }  // errno of the last failed open or write

 private:
  String Resolve(const String& key) const;
  bool Open(const String& key, bool canCreate, bool readOnly);
  // The root's hive as it stands now; `hivePath` is where the user's is kept
  // (empty for the local machine's, which is never written).
  registry::Hive ReadRoot(std::string& hivePath) const;

  HKEY root_ = HKEY_CURRENT_USER;
  bool open_ = false;
  bool writable_ = false;
  String path_;
  String hivePath_;    // where the open key was read, so writes go there too
  registry::Key key_;  // the open key's values as last read or written
  int lastError_ = 0;
};

}  // namespace vcl
