// SET: every setting that differs from what the adapter confirmed is sent in
// a fixed order, the first unconfirmed one again on every Timer2 tick, with
// the progress window showing the step reached. A write that ends with
// settings still unconfirmed asks the adapter what it holds of them, shows
// that in the panel and tells the user which settings were not written.
#include <algorithm>

#include "Unit1.h"
#include "Unit2.h"
#include "protocol/AtLanguage.h"

using namespace vcl;

namespace {
constexpr std::int32_t kWriteTicks = 30;
// Queries of one setting without an answer before the adapter counts as gone.
constexpr int kRereadTries = 3;

struct SettingName {
  const char* key;
  const char* name;  // as the panel labels it
};
constexpr SettingName kSettingNames[] = {
    {"DM", "Device Mode"},       {"DD", "Discoverable"},         {"AC", "Auto ReConnect"},
    {"DN", "Local Device Name"}, {"PC", "Local Device PinCode"}, {"RB", "Remote Device Mac"},
    {"UR", "UART Baud Rate"},    {"US", "UART Stop Bits"},       {"UP", "UART Parity"},
};

// The keys, in the order they are written, whose values differ.
std::vector<std::string> Differing(const TAdapterSettings& a, const TAdapterSettings& b) {
  const bool differs[] = {a.DM != b.DM, a.DD != b.DD, a.AC != b.AC, a.DN != b.DN, a.PC != b.PC,
                          a.RB != b.RB, a.UR != b.UR, a.US != b.US, a.UP != b.UP};
  std::vector<std::string> keys;
  for (size_t i = 0; i < std::size(kSettingNames); ++i)
    if (differs[i]) keys.emplace_back(kSettingNames[i].key);
  return keys;
}

const char* NameOf(const std::string& key) {
  for (const SettingName& s : kSettingNames)
    if (key == s.key) return s.name;
  return "";
}
}  // namespace

void TserialForm::btnSetClick(TObject*) {
  btnClose->SetEnabled(true);
  requestedSettings = ShownSettings();
  rxText.clear();
  tickCount = 0;
  progressForm->pbSet->SetPosition(0);
  writeFailure_.clear();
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
  TProgressBar* bar = progressForm->pbSet;
  const auto send = [&](const char* key, const String& value, int position) {
    SendCommand(protocol::SettingCommand(key, value));
    bar->SetPosition(position);
  };
  // A "#" would end the command early and make the rest a command of its
  // own: such a value is never sent, so the step stays unconfirmed.
  const auto sendText = [&](const char* key, const String& value, int position) {
    if (value.find('#') == String::npos) send(key, value, position);
    return false;
  };

  if (r.DM != c.DM) send("DM", IntToStr(r.DM), 10);
  if (r.DD != c.DD) send("DD", IntToStr(r.DD), 20);
  if (r.AC != c.AC) {
    send("AC", IntToStr(r.AC), 30);
    return false;
  }
  if (r.DN != c.DN) return sendText("DN", r.DN, 40);
  if (r.PC != c.PC) return sendText("PC", r.PC, 50);
  if (r.RB != c.RB) return sendText("RB", r.RB, 60);
  if (r.UR != c.UR) {
    send("UR", IntToStr(r.UR), 70);
    return false;
  }
  if (r.US != c.US) {
    send("US", IntToStr(r.US), 80);
    return false;
  }
  if (r.UP != c.UP) {
    send("UP", IntToStr(r.UP), 90);
    return false;
  }
  // Device mode and discoverability go out back to back with the next step,
  // but the write is done only once the adapter has confirmed them too.
  return r.DM == c.DM && r.DD == c.DD;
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
  rereadKeys_ = Differing(requestedSettings, confirmedSettings);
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
    if (key == "DM") c.DM = shown.DM;
    if (key == "DD") c.DD = shown.DD;
    if (key == "AC") c.AC = shown.AC;
    if (key == "DN") c.DN = shown.DN;
    if (key == "PC") c.PC = shown.PC;
    if (key == "RB") c.RB = shown.RB;
    if (key == "UR") c.UR = shown.UR;
    if (key == "US") c.US = shown.US;
    if (key == "UP") c.UP = shown.UP;
  }
  ShowConfirmed(unanswered);

  // A setting the adapter turns out to hold as asked was written after all:
  // only its confirmation was lost (a garbled answer counts first).
  const std::vector<std::string> differing = Differing(requestedSettings, c);
  String names;
  for (const std::string& key : rereadKeys_)
    if (std::find(differing.begin(), differing.end(), key) != differing.end())
      names += String(names.empty() ? "" : ", ") + NameOf(key);
  if (names.empty()) {
    progressForm->pbSet->SetPosition(100);
    progressForm->Close();
    return;
  }
  writeFailure_ = "Writing to the adapter failed. Not written: " + names + ".\n\n";
  writeFailure_ += unanswered.empty()
                       ? "The panel shows what the adapter holds."
                       : "The adapter does not answer; the panel shows what it last confirmed.";
  progressForm->Close();
}

void TserialForm::ShowConfirmed(const std::vector<std::string>& keys) {
  const TAdapterSettings& c = confirmedSettings;
  applyingReplies_ = true;
  for (const std::string& key : keys) {
    if (key == "DM") (c.DM == 0 ? rbMaster : rbSlave)->SetChecked(true);
    if (key == "DD") (c.DD == 1 ? rbDisE : rbDisD)->SetChecked(true);
    if (key == "AC") (c.AC == 1 ? rbACE : rbACD)->SetChecked(true);
    if (key == "DN") edLocalDN->SetText(c.DN);
    if (key == "PC") edLocalPC->SetText(c.PC);
    if (key == "RB") edRemoteBD->SetText(c.RB);
    if (key == "UR") hUR->SetText(IntToStr(c.UR));
    if (key == "US") hUS->SetText(IntToStr(c.US));
    if (key == "UP") hUP->SetText(IntToStr(c.UP));
  }
  applyingReplies_ = false;
}
