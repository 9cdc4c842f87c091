// The read-out: one query per tick for the first setting still missing;
// when all ten are known, the device panel replaces the PC panel.
#include "Atrelle/Unit1.h"
#include "Atrelle/Unit1Settings.h"
#include "protocol/AtLanguage.h"

using namespace vcl;

bool TserialForm::ReadNextSetting() {
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings) {
    const SettingPlace& place = PlaceOf(s.key);
    // A text the adapter answered as empty is known all the same.
    const bool missing = place.edit
                             ? (this->*place.edit)->Text().empty() && !answeredKeys.contains(s.key)
                             : (this->*place.zero)->Checked() == (this->*place.one)->Checked();
    if (missing) {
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
  for (const SettingPlace& place : kSettingPlaces) {
    if (!place.edit)
      s.*place.number = (this->*place.one)->Checked() ? 1 : 0;
    else if (place.text)
      s.*place.text = (this->*place.edit)->Text();
    else
      s.*place.number = protocol::Number((this->*place.edit)->Text());
  }
  return s;
}

void TserialForm::ForgetShownSettings() {
  for (const SettingPlace& place : kSettingPlaces)
    if (!place.edit)
      for (TRadioButton* r : {this->*place.zero, this->*place.one}) r->SetChecked(false);
  applyingReplies_ = true;
  for (const SettingPlace& place : kSettingPlaces)
    if (place.edit) (this->*place.edit)->SetText("");
  applyingReplies_ = false;
  answeredKeys.clear();
  confirmedSettings = {};
}
