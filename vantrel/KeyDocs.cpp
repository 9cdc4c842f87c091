#include "vantrel/KeyDocs.h"

#include <array>
#include <set>
#include <string_view>

#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "protocol/Rates.h"

namespace vantrel {

namespace {

using protocol::Gen1Kind;
using protocol::Gen2Kind;

std::string Joined(const std::array<std::string_view, 3>& values, const char* between) {
  std::string text;
  for (std::string_view v : values)
    if (!v.empty()) text += (text.empty() ? "" : between) + std::string(v);
  return text;
}

std::string Codes(const protocol::Gen1Setting& s) {
  std::string text;
  for (size_t i = 0; i < s.codeValues.size() && !s.codeValues[i].empty(); ++i)
    text += (i ? "|" : "") + std::to_string(i);
  return text;
}

std::string Gen1Form(const protocol::Gen1Setting& s) {
  switch (s.kind) {
    case Gen1Kind::Flag:
      if (s.json == protocol::JsonType::Bool) return "true|false";
      return Joined(s.codeValues, "|");
    case Gen1Kind::Code:
      return Joined(s.codeValues, "|");
    case Gen1Kind::Rate:
      return "RATE";
    case Gen1Kind::Text:
      break;
  }
  return "TEXT";
}

std::string Gen2Form(const protocol::Gen2Field& f) {
  switch (f.kind) {
    case Gen2Kind::Bool:
      return "true|false";
    case Gen2Kind::Choice:
      return Joined(f.values, "|");
    case Gen2Kind::Rate:
      return "RATE";
    case Gen2Kind::Text:
      break;
  }
  return "TEXT";
}

std::string Length(size_t low, size_t high) {
  if (low == high) return "exactly " + std::to_string(low) + " characters";
  if (low == 0) return "up to " + std::to_string(high) + " characters";
  return std::to_string(low) + " to " + std::to_string(high) + " characters";
}

std::string Gen1Limits(const protocol::Gen1Setting& s) {
  if (s.kind == Gen1Kind::Rate) return protocol::RatesText(1, false, true);
  if (s.kind == Gen1Kind::Text && !s.readOnly()) return Length(s.minLength, s.maxLength);
  return {};
}

std::string Gen2Limits(const protocol::Gen2Field& f) {
  if (f.kind == Gen2Kind::Rate)
    return protocol::RatesText(2, false, true) + " (legacy firmware " +
           protocol::RatesText(2, true, true) + ")";
  if (f.kind == Gen2Kind::Text) return Length(f.minLength, f.maxLength);
  return {};
}

KeyDoc DocOf(const protocol::Gen1Setting* s, const protocol::Gen2Field* f) {
  KeyDoc d;
  d.name = std::string(s ? s->name : f->name);
  const bool readOnly = (!s || s->readOnly()) && (!f || f->readOnly);
  d.form = readOnly ? d.name : d.name + "=" + (f ? Gen2Form(*f) : Gen1Form(*s));
  d.where = s && f ? "both generations" : s ? "first generation only" : "second generation only";
  if (s)
    d.alias = std::string(s->key) + (s->readOnly()               ? ""
                                     : s->kind == Gen1Kind::Rate ? "=RATE"
                                     : s->kind == Gen1Kind::Text ? "=TEXT"
                                                                 : "=" + Codes(*s));
  std::string notes(f ? f->meaning : s->meaning);
  if (readOnly) notes += "; read only";
  const std::string l1 = s ? Gen1Limits(*s) : "", l2 = f ? Gen2Limits(*f) : "";
  if (!l1.empty() && !l2.empty() && l1 != l2)
    notes += "; first generation " + l1 + ", second " + l2;
  else if (!l1.empty() || !l2.empty())
    notes += "; " + (l1.empty() ? l2 : l1);
  // What the adapter's codes stand for.
  if (s && (s->kind == Gen1Kind::Flag || s->kind == Gen1Kind::Code)) {
    notes += "; " + std::string(s->key);
    for (size_t i = 0; i < s->codeValues.size() && !s->codeValues[i].empty(); ++i)
      notes += " " + std::to_string(i) + "=" + std::string(s->codeValues[i]);
  }
  if (s && s->key == "UP") notes += "; " + std::string(s->meaning);
  d.notes = notes;
  return d;
}

}  // namespace

std::vector<KeyDoc> KeyDocs() {
  std::vector<KeyDoc> docs;
  for (const protocol::Gen2Field& f : protocol::kGen2Fields)
    docs.push_back(DocOf(protocol::Gen1SettingOfName(f.name), &f));
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings)
    if (!protocol::Gen2FieldOf(s.name)) docs.push_back(DocOf(&s, nullptr));
  return docs;
}

std::string KeysHelp() {
  std::string text;
  for (const KeyDoc& d : KeyDocs()) {
    std::string head = "  " + d.form;
    head += std::string(head.size() < 30 ? 30 - head.size() : 1, ' ') + d.where;
    if (!d.alias.empty()) head += ", AT key " + d.alias;
    text += head + "\n";
    // The notes wrapped under the key.
    std::string line = "      ";
    for (size_t at = 0; at < d.notes.size();) {
      size_t end = d.notes.find(' ', at);
      if (end == std::string::npos) end = d.notes.size();
      const std::string word = d.notes.substr(at, end - at);
      if (line.size() > 6 && line.size() + 1 + word.size() > 78) {
        text += line + "\n";
        line = "      ";
      }
      line += (line.size() > 6 ? " " : "") + word;
      at = end + 1;
    }
    text += line + "\n";
  }
  return text;
}

std::vector<std::string> SettingNames(int generation) {
  std::vector<std::string> names;
  if (generation == 1)
    for (const protocol::Gen1Setting& s : protocol::kGen1Settings) names.emplace_back(s.name);
  else
    for (const protocol::Gen2Field& f : protocol::kGen2Fields) names.emplace_back(f.name);
  return names;
}

std::string JsonTypesText() {
  std::string numbers, booleans, texts;
  std::set<std::string_view> seen;  // a key of both generations once
  auto add = [&](std::string_view name, protocol::JsonType type) {
    if (!seen.insert(name).second) return;
    std::string& list = type == protocol::JsonType::Number ? numbers
                        : type == protocol::JsonType::Bool ? booleans
                                                           : texts;
    list += " " + std::string(name);
  };
  for (const protocol::Gen2Field& f : protocol::kGen2Fields) add(f.name, f.json);
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings) add(s.name, s.json);
  return "numbers:" + numbers + "; booleans:" + booleans + "; texts:" + texts;
}

}  // namespace vantrel
