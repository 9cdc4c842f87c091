#include "Manifest.h"

#include <set>

#include "ReadFile.h"
#include "comm/com_names.h"

namespace vantrel {

namespace {

// RFC 4180 records: fields split at commas, quoted fields may hold commas,
// line ends and doubled quotes; CRLF and LF both end a record.
bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& records,
              std::vector<int>& lines, std::string& error) {
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, wasQuoted = false;
  int line = 1, recordLine = 1;
  auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
    wasQuoted = false;
  };
  auto endRecord = [&] {
    endField();
    const bool blank = record.size() == 1 && record[0].empty();
    if (!blank) {
      records.push_back(std::move(record));
      lines.push_back(recordLine);
    }
    record.clear();
    recordLine = line;
  };
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a spreadsheet's BOM
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
    } else if (c == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
      endRecord();
    } else if (wasQuoted) {
      error = "line " + std::to_string(line) + ": text after a quoted field";
      return false;
    } else {
      field += c;
    }
  }
  if (quoted) {
    error = "line " + std::to_string(recordLine) + ": a quoted field is not closed";
    return false;
  }
  endRecord();
  return true;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool IsMatchColumn(const std::string& name) {
  return name == "address" || name == "port" || name == "usb_serial";
}

// The form both sides of a match are compared in.
std::string MatchKey(const std::string& column, const std::string& value) {
  if (column == "address") return NormalizedAddress(value);
  if (column == "port")
    if (std::optional<int> n = comm::ParseComName(value)) return "COM" + std::to_string(*n);
  return value;
}

}  // namespace

bool ParseManifest(std::string_view csv, Manifest& out, std::string& error) {
  out = {};
  std::vector<std::vector<std::string>> records;
  std::vector<int> lines;
  if (!SplitCsv(csv, records, lines, error)) return false;
  if (records.empty()) {
    error = "the manifest is empty";
    return false;
  }
  int matchAt = -1;
  std::set<std::string> names;
  for (size_t i = 0; i < records[0].size(); ++i) {
    const std::string name = Trimmed(records[0][i]);
    if (name.empty()) {
      error = "column " + std::to_string(i + 1) + " has no name";
      return false;
    }
    if (!names.insert(name).second) {
      error = "the column '" + name + "' is there twice";
      return false;
    }
    if (IsMatchColumn(name)) {
      if (matchAt >= 0) {
        error =
            "the columns '" + out.matchColumn + "' and '" + name + "' both find adapters; keep one";
        return false;
      }
      matchAt = static_cast<int>(i);
      out.matchColumn = name;
    } else {
      out.keys.push_back(name);
    }
  }
  if (matchAt < 0) {
    error = "no column 'address', 'port' or 'usb_serial' to find the adapters by";
    return false;
  }
  std::set<std::string> seen;
  for (size_t r = 1; r < records.size(); ++r) {
    const std::string where = "line " + std::to_string(lines[r]) + ": ";
    if (records[r].size() != records[0].size()) {
      error = where + std::to_string(records[r].size()) + " fields where the header has " +
              std::to_string(records[0].size());
      return false;
    }
    Manifest::Row row;
    row.line = lines[r];
    for (size_t i = 0; i < records[r].size(); ++i) {
      std::string value = Trimmed(records[r][i]);
      if (static_cast<int>(i) == matchAt) {
        row.match = MatchKey(out.matchColumn, value);
        if (row.match.empty()) {
          error = where + "'" + value + "' is no " +
                  (out.matchColumn == "address" ? "Bluetooth address" : out.matchColumn);
          return false;
        }
        continue;
      }
      if (!CheckTemplate(value, error)) {
        error = where + out.keys[row.values.size()] + ": " + error;
        return false;
      }
      row.values.push_back(std::move(value));
    }
    if (!seen.insert(row.match).second) {
      error = where + "a second row for " + row.match;
      return false;
    }
    out.rows.push_back(std::move(row));
  }
  return true;
}

bool LoadManifest(const std::string& path, Manifest& out, std::string& error) {
  std::string content;
  if (!ReadSmallFile(path, content, error)) return false;
  if (!ParseManifest(content, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

const Manifest::Row* Manifest::RowFor(const AdapterIdentity& adapter) const {
  std::vector<std::string> candidates;
  if (matchColumn == "address") candidates = {NormalizedAddress(adapter.address)};
  if (matchColumn == "usb_serial") candidates = {adapter.usbSerial};
  if (matchColumn == "port") candidates = {MatchKey("port", adapter.port), adapter.device};
  for (const Row& row : rows)
    for (const std::string& c : candidates)
      if (!c.empty() && row.match == c) return &row;
  return nullptr;
}

std::optional<std::vector<ProfileSetting>> Manifest::SettingsFor(
    const AdapterIdentity& adapter) const {
  const Row* row = RowFor(adapter);
  if (!row) return std::nullopt;
  std::vector<ProfileSetting> settings;
  for (size_t i = 0; i < keys.size(); ++i)
    if (!row->values[i].empty()) settings.push_back({keys[i], row->values[i]});
  return settings;
}

}  // namespace vantrel
