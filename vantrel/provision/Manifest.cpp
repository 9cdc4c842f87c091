#include "vantrel/provision/Manifest.h"

#include <algorithm>
#include <map>
#include <set>

#include "comm/com_names.h"
#include "vantrel/provision/ReadFile.h"

namespace vantrel {

namespace {

std::string_view WithoutBom(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a spreadsheet's BOM
  return text;
}

// The separator of the first line's columns, as spreadsheets write them by
// locale: comma, semicolon or tab, whichever it holds outside quotes (the
// most used when it holds several). '\0' when it holds none, or with the
// reason in `error` when it is unclear.
char FindSeparator(std::string_view text, std::string& error) {
  static constexpr char kCandidates[] = {',', ';', '\t'};
  int count[3] = {0, 0, 0};
  bool quoted = false;
  for (char c : WithoutBom(text)) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (int k = 0; k < 3; ++k) count[k] += c == kCandidates[k];
  }
  int best = -1;
  for (int k = 0; k < 3; ++k)
    if (count[k] > 0 && (best < 0 || count[k] > count[best])) best = k;
  if (best < 0) return '\0';
  for (int k = 0; k < 3; ++k)
    if (k != best && count[k] == count[best]) {
      static const char* names[] = {"commas", "semicolons", "tabs"};
      error = "line 1: as many " + std::string(names[best]) + " as " + names[k] +
              "; which one separates the columns is unclear";
      return '\0';
    }
  return kCandidates[best];
}

// RFC 4180 records: fields split at `separator`, quoted fields may hold it,
// line ends and doubled quotes; CRLF and LF both end a record.
bool SplitCsv(std::string_view text, char separator, std::vector<std::vector<std::string>>& records,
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
  text = WithoutBom(text);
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
    } else if (c == separator) {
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
    if (std::optional<int> n = comm::ParseComName(value)) return comm::ComName(*n);
  return value;
}

// What the first line shows, for a message about it.
std::string FirstLineShown(std::string_view text) {
  text = WithoutBom(text);
  std::string line(text.substr(0, std::min(text.find_first_of("\r\n"), size_t{60})));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return line;
}

}  // namespace

bool ParseManifest(std::string_view csv, Manifest& out, std::string& error,
                   bool allowDuplicateNames) {
  out = {};
  error.clear();
  const char separator = FindSeparator(csv, error);
  if (!error.empty()) return false;
  std::vector<std::vector<std::string>> records;
  std::vector<int> lines;
  if (!SplitCsv(csv, separator, records, lines, error)) return false;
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
    if (separator == '\0')
      error += " (the first line, '" + FirstLineShown(csv) +
               "', holds no comma, semicolon or tab between columns)";
    return false;
  }
  // The line that gave each adapter and each name first.
  std::map<std::string, int> seen, givenNames;
  const auto nameAt = std::find_if(out.keys.begin(), out.keys.end(),
                                   [](const std::string& k) { return k == "name" || k == "DN"; });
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
    if (const auto [it, fresh] = seen.emplace(row.match, row.line); !fresh) {
      error = "lines " + std::to_string(it->second) + " and " + std::to_string(row.line) +
              " are both for " + row.match;
      return false;
    }
    if (nameAt != out.keys.end() && !allowDuplicateNames) {
      // A name with a placeholder differs by adapter; a plain one must not repeat.
      const std::string& name = row.values[static_cast<size_t>(nameAt - out.keys.begin())];
      if (!name.empty() && name.find('{') == std::string::npos)
        if (const auto [it, fresh] = givenNames.emplace(name, row.line); !fresh) {
          error = "lines " + std::to_string(it->second) + " and " + std::to_string(row.line) +
                  " both give the name '" + name + "' (--allow-duplicate-names to accept)";
          return false;
        }
    }
    out.rows.push_back(std::move(row));
  }
  return true;
}

bool LoadManifest(const std::string& path, Manifest& out, std::string& error,
                  bool allowDuplicateNames) {
  std::string content;
  if (!ReadSmallFile(path, content, error)) return false;
  if (!ParseManifest(content, out, error, allowDuplicateNames)) {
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
