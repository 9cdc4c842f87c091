// The read-out: one query per tick for the first setting still missing;
// when all ten are known, the device panel replaces the PC panel.
#include "Unit1.h"
#include "protocol/AtLanguage.h"

using namespace vcl;

bool TserialForm::ReadNextSetting() {
  struct Step {
    bool missing;
    const char* key;
  };
  // A text the adapter answered as empty is known all the same.
  const auto unknown = [this](const TEdit* e, const char* key) {
    return e->Text().empty() && !answeredKeys.contains(key);
  };
  const Step steps[] = {
      {unknown(hUR, "UR"), "UR"},       {rbMaster->Checked() == rbSlave->Checked(), "DM"},
      {unknown(hUS, "US"), "US"},       {rbDisE->Checked() == rbDisD->Checked(), "DD"},
      {unknown(hUP, "UP"), "UP"},       {rbACD->Checked() == rbACE->Checked(), "AC"},
      {unknown(edLocalBD, "BD"), "BD"}, {unknown(edLocalDN, "DN"), "DN"},
      {unknown(edLocalPC, "PC"), "PC"}, {unknown(edRemoteBD, "RB"), "RB"},
  };
  for (const Step& s : steps) {
    if (s.missing) {
      SendCommand(protocol::QueryCommand(s.key));
      return false;
    }
  }

  confirmedSettings = ShownSettings();

  shStatus->SetBrushColor(clGreen);
  gbPC->Hide();
  FixSizeToPanel(*gbDevice);
  gbDevice->Show();
  SetDeviceControls(true);
  return true;
}

TAdapterSettings TserialForm::ShownSettings() const {
  TAdapterSettings s;
  s.DM = rbMaster->Checked() ? 0 : 1;
  s.DD = rbDisE->Checked() ? 1 : 0;
  s.AC = rbACE->Checked() ? 1 : 0;
  s.BD = edLocalBD->Text();
  s.DN = edLocalDN->Text();
  s.PC = edLocalPC->Text();
  s.RB = edRemoteBD->Text();
  s.UR = protocol::Number(hUR->Text());
  s.US = protocol::Number(hUS->Text());
  s.UP = protocol::Number(hUP->Text());
  return s;
}

void TserialForm::ForgetShownSettings() {
  for (TRadioButton* r : {rbMaster, rbSlave, rbDisE, rbDisD, rbACE, rbACD}) r->SetChecked(false);
  applyingReplies_ = true;
  for (TEdit* e : {edLocalBD, edLocalDN, edLocalPC, edRemoteBD, hUR, hUS, hUP}) e->SetText("");
  applyingReplies_ = false;
  answeredKeys.clear();
  confirmedSettings = {};
}
