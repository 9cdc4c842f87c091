#include "vantrel/Output.h"

#include <algorithm>

#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "protocol/Rates.h"
#include "textcodec/textcodec.h"
#include "vantrel/Columns.h"
#include "vantrel/Json.h"
#include "vantrel/Secrets.h"
#include "vantrel/SettingValues.h"

namespace vantrel {

namespace {

using json::Member;

// An adapter's text for a terminal: control characters (C0, DEL and C1)
// shown as \xNN, so a name cannot drive the terminal; other bytes from 128
// up as Latin-1 in UTF-8, as in the JSON.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    } else {
      textcodec::AppendUtf8(out, c);
    }
  }
  return out;
}

std::string Nullable(const std::string& text, std::string (*render)(std::string_view)) {
  return text.empty() ? json::Null() : render(text);
}

// What every port's object starts with, whatever the command.
std::vector<std::string> Common(const PortReport& r) {
  return {Member("port", json::SystemText(r.port)),
          Member("device", Nullable(r.device, json::SystemText)),
          Member("status", json::Text(PortStatusName(r.status))),
          Member("error", Nullable(r.error, json::SystemText))};
}

// Generation, rate and the adapter's own address; null before one was found.
std::vector<std::string> FoundMembers(const PortReport& r) {
  std::vector<std::string> m = Common(r);
  m.push_back(Member("generation", r.found ? json::Number(r.found->generation) : json::Null()));
  m.push_back(Member("baud", r.found ? json::Number(r.found->baud) : json::Null()));
  m.push_back(Member("address", r.found ? Nullable(r.found->address, json::Text) : json::Null()));
  return m;
}

std::string Heading(const PortReport& r) {
  std::string text = r.port;
  if (!r.device.empty() && r.device != r.port) text += " (" + r.device + ")";
  if (!r.found) return text + "\n";
  text += ": generation " + std::to_string(r.found->generation) + " at " +
          std::to_string(r.found->baud) + " baud";
  if (!r.found->address.empty()) text += ", address " + Shown(r.found->address);
  if (!r.found->firmware.empty()) text += ", " + Shown(r.found->firmware);
  return text + "\n";
}

// A value in the common form as its key's one JSON type; null when the
// adapter holds none of the key's values.
std::string JsonValue(protocol::JsonType type, const std::optional<std::string>& value) {
  if (!value) return json::Null();
  switch (type) {
    case protocol::JsonType::Number:
      return json::Number(std::stoi(*value));
    case protocol::JsonType::Bool:
      return json::Bool(*value == "true");
    case protocol::JsonType::Text:
      break;
  }
  return json::Text(*value);
}

// A key's value as JSON, a secret masked unless asked for (null stays null:
// there is no PIN to hide).
std::string KeyJson(std::string_view key, protocol::JsonType type,
                    const std::optional<std::string>& value) {
  if (value && IsSecretKey(key) && !SecretsShown()) return json::Text(kMasked);
  return JsonValue(type, value);
}

// A key's one JSON type, the same on both generations.
protocol::JsonType JsonTypeOf(const std::string& name) {
  if (const protocol::Gen2Field* f = protocol::Gen2FieldOf(name)) return f->json;
  if (const protocol::Gen1Setting* s = protocol::Gen1SettingOfName(name)) return s->json;
  return protocol::JsonType::Text;
}

// The second generation's settings as name and JSON value, in output order.
std::vector<std::pair<std::string, std::string>> Gen2Values(const Gen2Settings& s) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const protocol::Gen2Field& f : protocol::kGen2Fields)
    values.emplace_back(f.name, KeyJson(f.name, f.json, protocol::Gen2CommonValue(f, s)));
  return values;
}

std::string ResultText(const WriteResult& w) {
  std::string text = w.state == WriteState::NotSent      ? "not sent"
                     : w.state == WriteState::WouldWrite ? "would write"
                                                         : WriteStateName(w.state);
  if (!w.note.empty()) text += ": " + w.note;
  return text;
}

// A dry run did nothing: it tells what would change.
bool WouldChange(const PortReport& r) {
  return r.restart == RestartState::WouldRestart ||
         std::any_of(r.writes.begin(), r.writes.end(),
                     [](const WriteResult& w) { return w.state == WriteState::WouldWrite; });
}

std::string Summary(const PortReport& r) {
  if (r.status == PortStatus::Ok) return WouldChange(r) ? "would change" : "done";
  return std::string(PortStatusName(r.status)) + (r.error.empty() ? "" : ": " + r.error);
}

}  // namespace

std::string DetectText(const std::vector<PortReport>& reports) {
  if (reports.empty()) return "No COM ports found.\n";
  std::vector<std::vector<std::string>> rows;
  for (const PortReport& r : reports) {
    std::string what;
    if (r.found) {
      what = "generation " + std::to_string(r.found->generation) + " at " +
             std::to_string(r.found->baud) + " baud";
      if (!r.found->address.empty()) what += ", address " + Shown(r.found->address);
    } else {
      what = PortStatusName(r.status) + (r.error.empty() ? std::string() : ": " + r.error);
    }
    rows.push_back({r.port, r.device.empty() ? "-" : r.device, what});
  }
  return Columns(rows);
}

std::string DetectJson(const PortReport& r) { return json::Object(FoundMembers(r)); }

std::string ReadText(const PortReport& r) {
  std::string text = Heading(r);
  std::vector<std::vector<std::string>> rows;
  if (r.gen1) {
    for (const protocol::Gen1Setting& s : protocol::kGen1Settings) {
      // The common value; what the adapter said when it is none of them.
      const std::string raw = Gen1Value(*r.gen1, s.key);
      const std::optional<std::string> value = protocol::Gen1CommonValue(s, raw);
      rows.push_back({"  " + std::string(s.name), Shown(Masked(s.name, value.value_or(raw))),
                      "(" + std::string(s.key) + ") " + std::string(s.meaning)});
    }
  } else if (r.gen2) {
    const Gen2Settings& g = *r.gen2;
    for (auto& [name, value] : Gen2Values(g)) {
      // Texts as the adapter gave them, the rest as in the JSON.
      const std::string* text = name == "remote" ? &g.role.address
                                : name == "pin"  ? &g.security.pin
                                : name == "name" ? &g.name
                                                 : nullptr;
      const bool quoted = value.size() >= 2 && value.front() == '"';
      rows.push_back({"  " + name, text     ? Shown(Masked(name, *text))
                                   : quoted ? value.substr(1, value.size() - 2)
                                            : value});
    }
  }
  text += Columns(rows);
  if (r.pendingRate)
    text += "  restart pending: the stored UART rate " + std::to_string(r.pendingRate) +
            " is not in force (it answered at " + std::to_string(r.found->baud) +
            "); vantrel restart " + Shown(r.port) + " brings it into force\n";
  return text;
}

std::string ReadJson(const PortReport& r) {
  std::vector<std::string> m = FoundMembers(r);
  m.push_back(Member("firmware", r.found && r.found->generation == 2 ? json::Text(r.found->firmware)
                                                                     : json::Null()));
  std::string settings = json::Null();
  std::vector<std::string> values;
  if (r.gen1) {
    for (const protocol::Gen1Setting& s : protocol::kGen1Settings)
      values.push_back(
          Member(s.name,
                 KeyJson(s.name, s.json, protocol::Gen1CommonValue(s, Gen1Value(*r.gen1, s.key)))));
    settings = json::Object(values);
  } else if (r.gen2) {
    for (auto& [name, value] : Gen2Values(*r.gen2)) values.push_back(Member(name, value));
    settings = json::Object(values);
  }
  m.push_back(Member("restart_pending", r.gen1 ? json::Bool(r.pendingRate != 0) : json::Null()));
  m.push_back(Member("settings", settings));
  return json::Object(m);
}

std::string WriteText(const PortReport& r) {
  std::string text = Heading(r);
  std::vector<std::vector<std::string>> rows;
  for (const WriteResult& w : r.writes) {
    // What it was and what it becomes, when the adapter was read first.
    const auto before = r.held.find(w.key);
    const std::string value = Shown(Masked(w.key, w.value));
    const std::string change = before == r.held.end() || w.state == WriteState::Unchanged
                                   ? value
                                   : Shown(Masked(w.key, before->second)) + " -> " + value;
    rows.push_back({"  " + w.key + ": " + change, Shown(ResultText(w))});
  }
  switch (r.restart) {
    case RestartState::NotAsked:
      break;
    case RestartState::Confirmed:
      rows.push_back({"  restart (ATINI#)", "confirmed"});
      break;
    case RestartState::Unconfirmed:
      rows.push_back({"  restart (ATINI#)", "unconfirmed"});
      break;
    case RestartState::Skipped:
      rows.push_back({"  restart (ATINI#)", "not sent: a setting was not confirmed"});
      break;
    case RestartState::Interrupted:
      rows.push_back({"  restart (ATINI#)", "interrupted"});
      break;
    case RestartState::WouldRestart:
      rows.push_back({"  restart (ATINI#)", "would restart"});
      break;
  }
  return text + Columns(rows);
}

namespace {

std::vector<std::string> WriteMembers(const PortReport& r) {
  std::vector<std::string> m = FoundMembers(r);
  std::vector<std::string> written;
  for (const WriteResult& w : r.writes) {
    std::string answer = json::Null();
    if (w.answerText) answer = json::Text(Masked(w.key, *w.answerText));
    if (w.answerCode) answer = json::Number(*w.answerCode);
    const auto before = r.held.find(w.key);
    const protocol::JsonType type = JsonTypeOf(w.key);
    written.push_back(json::Object(
        {Member("key", json::Text(w.key)),
         Member("before",
                before == r.held.end() ? json::Null() : KeyJson(w.key, type, before->second)),
         Member("value", KeyJson(w.key, type, w.value)),
         Member("result", json::Text(WriteStateName(w.state))), Member("answer", answer)}));
  }
  std::string list = "[";
  for (size_t i = 0; i < written.size(); ++i) list += (i ? ", " : "") + written[i];
  m.push_back(Member("written", list + "]"));
  std::string restarted = json::Null();
  if (r.restart == RestartState::Confirmed) restarted = json::Bool(true);
  if (r.restart == RestartState::Unconfirmed || r.restart == RestartState::Skipped ||
      r.restart == RestartState::Interrupted)
    restarted = json::Bool(false);
  m.push_back(Member("restarted", restarted));
  return m;
}

}  // namespace

std::string WriteJson(const PortReport& r) { return json::Object(WriteMembers(r)); }

std::string SettingsJson(const std::map<std::string, std::string>& settings) {
  std::vector<std::string> values;
  for (const auto& [name, value] : settings)
    values.push_back(Member(name, KeyJson(name, JsonTypeOf(name), value)));
  return json::Object(values);
}

std::map<std::string, std::string> SettingsAfter(const PortReport& r) {
  if (!r.after.empty()) return r.after;
  std::map<std::string, std::string> after = r.held;
  for (const WriteResult& w : r.writes)
    if (w.state == WriteState::Confirmed || w.state == WriteState::WouldWrite)
      after[w.key] = w.value;
  return after;
}

std::string ApplyJson(const PortReport& r) {
  std::vector<std::string> m = WriteMembers(r);
  std::string notes = "[";
  for (size_t i = 0; i < r.notes.size(); ++i) notes += (i ? ", " : "") + json::Text(r.notes[i]);
  m.push_back(Member("notes", notes + "]"));
  const bool read = !r.held.empty();
  m.push_back(Member("before", read ? SettingsJson(r.held) : json::Null()));
  m.push_back(Member("after", read ? SettingsJson(SettingsAfter(r)) : json::Null()));
  return json::Object(m);
}

std::string ApplyText(const PortReport& r) {
  std::string text = WriteText(r);
  for (const std::string& n : r.notes) text += "  note: " + Shown(n) + "\n";
  return text;
}

std::string SummaryTable(const std::vector<PortReport>& reports) {
  std::vector<std::vector<std::string>> rows = {{"PORT", "DEVICE", "GEN", "BAUD", "RESULT"}};
  for (const PortReport& r : reports)
    rows.push_back({r.port, r.device.empty() ? "-" : r.device,
                    r.found ? std::to_string(r.found->generation) : "-",
                    r.found ? std::to_string(r.found->baud) : "-", Summary(r)});
  return Columns(rows);
}

std::string Problems(const std::vector<PortReport>& reports) {
  std::string text;
  for (const PortReport& r : reports)
    // A skipped port is no failure; an unwritten one stopped for another's.
    if (r.status != PortStatus::Ok && r.status != PortStatus::Skipped &&
        r.status != PortStatus::Unchanged && r.status != PortStatus::NotWritten && !r.error.empty())
      text += "vantrel: " + r.port + ": " + r.error + "\n";
  return text;
}

}  // namespace vantrel
