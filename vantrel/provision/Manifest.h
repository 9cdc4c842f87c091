#pragma once
// A manifest: a CSV file that gives each adapter its own values, found by
// its address, its port or its USB serial number. Its columns are split at
// commas, semicolons or tabs, whichever its first line uses.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/provision/Profile.h"
#include "vantrel/provision/Template.h"

namespace vantrel {

struct Manifest {
  std::string matchColumn;        // "address", "port" or "usb_serial"
  std::vector<std::string> keys;  // the setting columns, in the file's order
  struct Row {
    std::string match;
    std::vector<std::string> values;  // one a key; empty: not given for this adapter
    int line = 0;
  };
  std::vector<Row> rows;

  // The row for this adapter, if the manifest has one.
  const Row* RowFor(const AdapterIdentity& adapter) const;
  // What `adapter`'s row sets, as settings; nullopt when it has no row.
  std::optional<std::vector<ProfileSetting>> SettingsFor(const AdapterIdentity& adapter) const;
};

// False, with the reason (and the line), for a file that is no manifest.
// Two rows for one adapter are refused, and so are two rows that give one
// name (without a placeholder) unless `allowDuplicateNames`.
bool ParseManifest(std::string_view csv, Manifest& out, std::string& error,
                   bool allowDuplicateNames = false);
bool LoadManifest(const std::string& path, Manifest& out, std::string& error,
                  bool allowDuplicateNames = false);

}  // namespace vantrel
