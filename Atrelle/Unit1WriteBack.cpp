// SET: every setting that differs from what the adapter confirmed is sent in
// a fixed order, the first unconfirmed one again on every Timer2 tick, with
// the progress window showing the step reached. A write that ends with
// settings still unconfirmed asks the adapter what it holds of those it sent,
// shows that in the panel and tells the user which settings were not written;
// those that waited behind and were never sent keep what the user typed.
#include <algorithm>

#include "Unit1.h"
#include "Unit1Settings.h"
#include "Unit2.h"
#include "protocol/AtLanguage.h"

using namespace vcl;

namespace {
constexpr std::int32_t kWriteTicks = 30;
// Queries of one setting without an answer before the adapter counts as gone.
constexpr int kRereadTries = 3;

bool Same(const SettingPlace& place, const TAdapterSettings& a, const TAdapterSettings& b) {
  return place.text ? a.*place.text == b.*place.text : a.*place.number == b.*place.number;
}

// The keys, in the order they are written, whose values differ.
std::vector<std::string> Differing(const TAdapterSettings& a, const TAdapterSettings& b) {
  std::vector<std::string> keys;
  for (const protocol::Gen1Setting* s : protocol::Gen1WriteOrder())
    if (!Same(PlaceOf(s->key), a, b)) keys.emplace_back(s->key);
  return keys;
}
}  // namespace

void TserialForm::btnSetClick(TObject*) {
  btnClose->SetEnabled(true);
  requestedSettings = ShownSettings();
  rxText.clear();
  tickCount = 0;
  progressForm->pbSet->SetPosition(0);
  writeFailure_.clear();
  sentKeys_.clear();
  SendNextSetting();
  Timer2->SetEnabled(true);
  progressForm->ShowModal();
  // Told once the progress window is gone, over the panel that now shows
  // what the adapter holds.
  if (!writeFailure_.empty()) {
    const String text = std::move(writeFailure_);
    writeFailure_.clear();
    Application->MessageBox(text, Caption(), MB_OK | MB_ICONERROR);
  }
}

bool TserialForm::SendNextSetting() {
  const TAdapterSettings& r = requestedSettings;
  const TAdapterSettings& c = confirmedSettings;
  const std::vector<const protocol::Gen1Setting*>& order = protocol::Gen1WriteOrder();
  bool withNextConfirmed = true;
  for (size_t step = 0; step < order.size(); ++step) {
    const SettingPlace& place = PlaceOf(order[step]->key);
    if (Same(place, r, c)) continue;
    const String value = place.text ? r.*place.text : IntToStr(r.*place.number);
    // A "#" would end the command early and make the rest a command of its
    // own: such a value is never sent, so the step stays unconfirmed.
    if (place.text && value.find('#') != String::npos) return false;
    SendCommand(protocol::SettingCommand(order[step]->key, value));
    sentKeys_.emplace(order[step]->key);
    progressForm->pbSet->SetPosition(static_cast<int>(100 * (step + 1) / (order.size() + 1)));
    // Device mode and discoverability go out back to back with the next
    // step, but the write is done only once the adapter has confirmed them too.
    if (!place.sentWithNext) return false;
    withNextConfirmed = false;
  }
  return withNextConfirmed;
}

void TserialForm::Timer2Timer(TObject*) {
  if (rereading_) {
    RereadTick();
    return;
  }
  const bool timedOut = tickCount >= kWriteTicks;
  if (timedOut)
    shStatus->SetBrushColor(clWhite);
  else
    ++tickCount;
  ParseReplies();
  if (SendNextSetting()) {
    progressForm->pbSet->SetPosition(100);
    progressForm->Close();
    Timer2->SetEnabled(false);
  } else if (timedOut) {
    StartReread();
  }
}

void TserialForm::StartReread() {
  // Only what went out can have changed in the adapter; the rest was never
  // sent and the panel keeps what the user typed, for the next SET.
  rereadKeys_.clear();
  unsentKeys_.clear();
  for (const std::string& key : Differing(requestedSettings, confirmedSettings))
    (sentKeys_.contains(key) ? rereadKeys_ : unsentKeys_).push_back(key);
  // Until the adapter says otherwise, it holds what it last confirmed.
  ShowConfirmed(rereadKeys_);
  rxText.clear();
  answeredKeys.clear();
  rereadAsking_.clear();
  rereadTries_ = 0;
  rereading_ = true;
  RereadTick();
}

void TserialForm::RereadTick() {
  ParseReplies();
  for (const std::string& key : rereadKeys_) {
    if (answeredKeys.contains(key)) continue;
    if (key != rereadAsking_) {
      rereadAsking_ = key;
      rereadTries_ = 0;
    }
    if (rereadTries_ >= kRereadTries) break;
    ++rereadTries_;
    SendCommand(protocol::QueryCommand(key));
    return;
  }
  EndReread();
}

void TserialForm::EndReread() {
  rereading_ = false;
  Timer2->SetEnabled(false);
  // What the adapter answered is what it holds; the rest stays as last confirmed.
  const TAdapterSettings shown = ShownSettings();
  TAdapterSettings& c = confirmedSettings;
  std::vector<std::string> unanswered;
  for (const std::string& key : rereadKeys_) {
    if (!answeredKeys.contains(key)) {
      unanswered.push_back(key);
      continue;
    }
    const SettingPlace& place = PlaceOf(key);
    if (place.text)
      c.*place.text = shown.*place.text;
    else
      c.*place.number = shown.*place.number;
  }
  ShowConfirmed(unanswered);

  // A setting the adapter turns out to hold as asked was written after all:
  // only its confirmation was lost (a garbled answer counts first).
  const std::vector<std::string> differing = Differing(requestedSettings, c);
  String names, unsent;
  for (const std::string& key : differing) {
    names += String(names.empty() ? "" : ", ") + PlaceOf(key).label;
    if (std::find(unsentKeys_.begin(), unsentKeys_.end(), key) != unsentKeys_.end())
      unsent += String(unsent.empty() ? "" : ", ") + PlaceOf(key).label;
  }
  if (names.empty()) {
    progressForm->pbSet->SetPosition(100);
    progressForm->Close();
    return;
  }
  writeFailure_ = "Writing to the adapter failed. Not written: " + names + ".\n\n";
  if (unsent != names)
    writeFailure_ += unanswered.empty()
                         ? "The panel shows what the adapter holds."
                         : "The adapter does not answer; the panel shows what it last confirmed.";
  if (!unsent.empty())
    writeFailure_ += String(unsent != names ? " " : "") + "Never sent: " + unsent +
                     "; the panel keeps what you typed, and SET sends it again.";
  progressForm->Close();
}

void TserialForm::ShowConfirmed(const std::vector<std::string>& keys) {
  const TAdapterSettings& c = confirmedSettings;
  applyingReplies_ = true;
  for (const std::string& key : keys) {
    const SettingPlace& place = PlaceOf(key);
    if (!place.edit)
      (this->*(c.*place.number == 0 ? place.zero : place.one))->SetChecked(true);
    else if (place.text)
      (this->*place.edit)->SetText(c.*place.text);
    else
      (this->*place.edit)->SetText(IntToStr(c.*place.number));
  }
  applyingReplies_ = false;
}
