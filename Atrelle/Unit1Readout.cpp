// The read-out: one query per tick for the first setting still missing;
// when all ten are known, the device panel replaces the PC panel.
#include "AtLanguage.h"
#include "Unit1.h"

using namespace vcl;

bool TserialForm::ReadNextSetting() {
  struct Step {
    bool missing;
    const char* key;
  };
  const Step steps[] = {
      {hUR->Text().empty(), "UR"},       {rbMaster->Checked() == rbSlave->Checked(), "DM"},
      {hUS->Text().empty(), "US"},       {rbDisE->Checked() == rbDisD->Checked(), "DD"},
      {hUP->Text().empty(), "UP"},       {rbACD->Checked() == rbACE->Checked(), "AC"},
      {edLocalBD->Text().empty(), "BD"}, {edLocalDN->Text().empty(), "DN"},
      {edLocalPC->Text().empty(), "PC"}, {edRemoteBD->Text().empty(), "RB"},
  };
  for (const Step& s : steps) {
    if (s.missing) {
      SendCommand(atrelle::QueryCommand(s.key));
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
  s.UR = atrelle::Number(hUR->Text());
  s.US = atrelle::Number(hUS->Text());
  s.UP = atrelle::Number(hUP->Text());
  return s;
}
