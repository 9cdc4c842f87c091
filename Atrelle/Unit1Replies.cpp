// The reply parser: every recognised answer in rxText goes into the controls
// (query answers) or into confirmedSettings (setting confirmations). Each
// pass searches the whole text from its start, so the earliest answer of a
// key keeps winning; a step that wants fresh answers empties the text first.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Atrelle/Unit1.h"
#include "Atrelle/Unit1Settings.h"
#include "comm/trace.h"
#include "protocol/AtAnswers.h"
#include "protocol/AtLanguage.h"

using namespace vcl;
using protocol::CutAnswer;
using protocol::CutFlag;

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
  // Keys inside our own commands' echoes or inside another answer's value
  // are what the user typed, not answers.
  const protocol::AnswerScan answers(rx);
  const auto at = [&answers](const String& key) { return answers.Find(key); };

  struct Applying {
    bool& flag;
    explicit Applying(bool& f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
  } applying(applyingReplies_);

  // A query answer fills its control and counts as answered; one still
  // without its line end empties the control until the rest arrives.
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings) {
    const SettingPlace& place = PlaceOf(s.key);
    const std::int32_t p = at("G" + String(s.key) + ":");
    if (p <= 0) continue;
    if (!place.edit) {
      if (SelectFlag(CutFlag(rx, p), this->*place.zero, this->*place.one))
        answeredKeys.emplace(s.key);
      continue;
    }
    const std::optional<String> value = CutAnswer(rx, p);
    if (value && s.key == "PC") comm::HideInTrace(*value);  // a late repeat stays masked
    (this->*place.edit)->SetText(value.value_or(String()));
    if (value) answeredKeys.emplace(s.key);
  }

  // A confirmation, whole or not yet, is what the adapter now holds.
  TAdapterSettings& c = confirmedSettings;
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings) {
    if (s.readOnly()) continue;
    const SettingPlace& place = PlaceOf(s.key);
    const std::int32_t p = at("S" + String(s.key) + ":");
    if (p <= 0) continue;
    if (!place.edit)
      ConfirmFlag(CutFlag(rx, p), c.*place.number);
    else if (place.text)
      c.*place.text = CutAnswer(rx, p).value_or(String());
    else
      c.*place.number = protocol::Number(CutAnswer(rx, p).value_or(String()));
    if (s.key == "PC") comm::HideInTrace(c.PC);
  }
}
