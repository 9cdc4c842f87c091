// The reply parser: every recognised answer in rxText goes into the controls
// (query answers) or into confirmedSettings (setting confirmations). Each
// pass searches the whole text from its start, so the earliest answer of a
// key keeps winning; a step that wants fresh answers empties the text first.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Unit1.h"
#include "protocol/AtLanguage.h"

using namespace vcl;
using protocol::CutAnswer;
using protocol::CutFlag;
using protocol::FindKey;

namespace {
bool SelectFlag(const String& value, TRadioButton* zero, TRadioButton* one) {
  if (value == "0")
    zero->SetChecked(true);
  else if (value == "1")
    one->SetChecked(true);
  else
    return false;
  return true;
}

void ConfirmFlag(const String& value, std::int32_t& field) {
  if (value == "0")
    field = 0;
  else if (value == "1")
    field = 1;
}
}  // namespace

void TserialForm::ParseReplies() {
  const String& rx = rxText;
  const auto at = [&rx](const char* key) { return FindKey(rx, key, 4); };

  struct Applying {
    bool& flag;
    explicit Applying(bool& f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
  } applying(applyingReplies_);

  // A query answer fills its control and counts as answered; one still
  // without its line end empties the control until the rest arrives.
  const auto flag = [&](const char* key, TRadioButton* zero, TRadioButton* one) {
    const std::int32_t p = at(key);
    if (p > 0 && SelectFlag(CutFlag(rx, p), zero, one)) answeredKeys.emplace(key + 1, 2);
  };
  const auto text = [&](const char* key, TEdit* edit) {
    const std::int32_t p = at(key);
    if (p <= 0) return;
    const std::optional<String> value = CutAnswer(rx, p);
    edit->SetText(value.value_or(String()));
    if (value) answeredKeys.emplace(key + 1, 2);
  };
  flag("GDM:", rbMaster, rbSlave);
  flag("GDD:", rbDisD, rbDisE);
  flag("GAC:", rbACD, rbACE);
  text("GPC:", edLocalPC);
  text("GBD:", edLocalBD);
  text("GRB:", edRemoteBD);
  text("GDN:", edLocalDN);
  text("GUR:", hUR);
  text("GUS:", hUS);
  text("GUP:", hUP);

  TAdapterSettings& c = confirmedSettings;
  const auto confirmed = [&](const char* key) {
    const std::int32_t p = at(key);
    return p > 0 ? CutAnswer(rx, p).value_or(String()) : std::optional<String>();
  };
  std::int32_t p;
  if ((p = at("SDM:")) > 0) ConfirmFlag(CutFlag(rx, p), c.DM);
  if ((p = at("SDD:")) > 0) ConfirmFlag(CutFlag(rx, p), c.DD);
  if ((p = at("SAC:")) > 0) ConfirmFlag(CutFlag(rx, p), c.AC);
  if (auto v = confirmed("SDN:")) c.DN = *v;
  if (auto v = confirmed("SPC:")) c.PC = *v;
  if (auto v = confirmed("SRB:")) c.RB = *v;
  if (auto v = confirmed("SUR:")) c.UR = protocol::Number(*v);
  if (auto v = confirmed("SUS:")) c.US = protocol::Number(*v);
  if (auto v = confirmed("SUP:")) c.UP = protocol::Number(*v);
}
