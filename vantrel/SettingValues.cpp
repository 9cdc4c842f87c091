#include "vantrel/SettingValues.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>

#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "protocol/Rates.h"
#include "textcodec/textcodec.h"
#include "vantrel/Secrets.h"
#include "vantrel/Timing.h"

namespace vantrel {

namespace {

// The command line is UTF-8; the adapters' texts are 8-bit and shown as
// Latin-1, so a typed text goes out as its Latin-1 bytes.
std::string ToLatin1(const std::string& key, std::string& value) {
  std::string why;
  if (!textcodec::Utf8ToLatin1(value, value, why)) return key + ": " + why;
  return {};
}

// Bytes no adapter's text may hold, on either generation, so that a value
// fails the same way whichever adapter it is meant for: a control character
// (a NUL cuts a second-generation field short) and '#', which ends a
// first-generation command.
std::string TextFault(const std::string& key, const std::string& bytes) {
  for (unsigned char c : bytes) {
    if (c == '#') return key + ": a text may not hold '#' (it ends a first-generation command)";
    if (c < 0x20 || c == 0x7F)
      return key + ": a text may not hold a control character" +
             (IsSecretKey(key) ? std::string() : " (character code " + std::to_string(c) + ")");
  }
  return {};
}

int GenerationsOf(const std::string& name) {
  return (protocol::Gen1SettingOfName(name) ? kFirstGeneration : 0) |
         (protocol::Gen2FieldOf(name) ? kSecondGeneration : 0);
}

const char* GenerationWord(int generation) {
  return generation == kFirstGeneration ? "first" : "second";
}

std::string KeyList() {
  std::string both, first, second;
  for (const protocol::Gen2Field& f : protocol::kGen2Fields)
    if (!f.readOnly)
      (protocol::Gen1SettingOfName(f.name) ? both : second) += " " + std::string(f.name);
  for (const protocol::Gen1Setting* s : protocol::Gen1WriteOrder())
    if (!protocol::Gen2FieldOf(s->name)) first += " " + std::string(s->name);
  return "both generations:" + both + "; first only:" + first + "; second only:" + second +
         "; the first generation's AT keys too";
}

}  // namespace

bool IsTextKey(const std::string& name) {
  const protocol::Gen1Setting* s = protocol::Gen1SettingOfName(name);
  const protocol::Gen2Field* f = protocol::Gen2FieldOf(name);
  return (s && s->kind == protocol::Gen1Kind::Text) || (f && f->kind == protocol::Gen2Kind::Text);
}

std::string FaultOn(int generation, const Assignment& a) {
  if (generation == kFirstGeneration) {
    const protocol::Gen1Setting* s = protocol::Gen1SettingOfName(a.key);
    if (!s) return a.key + ": the first generation has no such setting";
    const std::string fault = protocol::Gen1CommonValueFault(*s, a.value);
    if (fault == "read only") return a.key + ": read only (" + std::string(s->meaning) + ")";
    // Which of a PIN's characters the adapter cannot take would tell part of it.
    if (IsSecretKey(a.key) && fault.find("character code") != std::string::npos)
      return a.key + ": the adapter cannot confirm a PIN holding one of its characters";
    return fault.empty() ? fault : a.key + ": " + fault;
  }
  const protocol::Gen2Field* f = protocol::Gen2FieldOf(a.key);
  if (!f) return a.key + ": the second generation has no such setting";
  if (f->readOnly) return a.key + ": read only (" + std::string(f->meaning) + ")";
  const std::string fault = protocol::Gen2ValueFault(*f, a.value);
  return fault.empty() ? fault : a.key + ": " + fault;
}

int CheckAssignments(const std::vector<std::string>& words, int generation,
                     std::vector<Assignment>& out, std::string& error) {
  out.clear();
  const int asked = generation == 1   ? kFirstGeneration
                    : generation == 2 ? kSecondGeneration
                                      : kFirstGeneration | kSecondGeneration;
  int together = asked;
  std::string narrowedBy;  // the key that last ruled a generation out
  std::set<std::string> seen;
  for (const std::string& word : words) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "'" + word + "' is not KEY=VALUE";
      return 0;
    }
    Assignment a{word.substr(0, eq), word.substr(eq + 1), word.substr(0, eq)};
    // An AT key is the first generation's name for a setting, its value the
    // adapter's code: both become the common ones.
    if (const protocol::Gen1Setting* alias = protocol::Gen1SettingOfKey(a.key)) {
      if (alias->kind == protocol::Gen1Kind::Text) error = ToLatin1(a.key, a.value);
      if (error.empty() && alias->readOnly())
        error = a.key + ": read only (" + std::string(alias->meaning) + ")";
      if (error.empty()) error = protocol::Gen1ValueFault(*alias, a.value);
      if (!error.empty()) {
        if (error.rfind(a.key + ":", 0) != 0) error = a.key + ": " + error;
        return 0;
      }
      a.key = std::string(alias->name);
      a.value = *protocol::Gen1CommonValue(*alias, a.value);
    } else if (IsTextKey(a.key)) {
      error = ToLatin1(a.key, a.value);
      if (error.empty()) error = TextFault(a.key, a.value);
      if (!error.empty()) return 0;
    }
    const int of = GenerationsOf(a.key);
    if (of == 0) {
      error = "unknown key '" + a.given + "' (" + KeyList() + ")";
      return 0;
    }
    // The mask is what output shows for a PIN: written, it would lock the adapter away.
    if (IsSecretKey(a.key) && a.value == kMasked) {
      error = a.given +
              ": ******** is how vantrel shows a PIN it keeps hidden; give the PIN "
              "itself (pin=- reads it from standard input)";
      return 0;
    }
    if (!seen.insert(a.key).second) {
      error = a.key + " is given twice" +
              (a.given != a.key ? " (" + a.given + " is " + a.key + ")" : std::string());
      return 0;
    }
    if (!(of & asked)) {
      error = "'" + a.given + "' is a " + GenerationWord(of) + "-generation key (--generation " +
              std::to_string(generation) + ")";
      return 0;
    }
    // The generations where the value is one of the key's forms.
    int fits = 0;
    std::string fault1, fault2;
    if (of & asked & kFirstGeneration) {
      fault1 = FaultOn(kFirstGeneration, a);
      if (fault1.empty()) fits |= kFirstGeneration;
    }
    if (of & asked & kSecondGeneration) {
      fault2 = FaultOn(kSecondGeneration, a);
      if (fault2.empty()) fits |= kSecondGeneration;
    }
    if (fits == 0) {
      error = fault2.empty() ? fault1
              : fault1.empty() || fault1 == fault2
                  ? fault2
                  : fault2 + " (first generation: " + fault1.substr(a.key.size() + 2) + ")";
      return 0;
    }
    if (!(together & fits)) {
      error = "'" + narrowedBy + "' is for the " + GenerationWord(together) +
              " generation only and '" + a.given + "' for the " + GenerationWord(fits) +
              " only; the keys of one write are all of one generation";
      return 0;
    }
    if ((together & fits) != together) narrowedBy = a.given;
    together &= fits;
    if (IsSecretKey(a.key)) HideSecret(a.value);  // as the adapter will get it
    out.push_back(std::move(a));
  }
  if (out.empty()) {
    error = "no KEY=VALUE to write";
    return 0;
  }
  return together;
}

}  // namespace vantrel
