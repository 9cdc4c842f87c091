// SET: every setting that differs from what the adapter confirmed is sent in
// a fixed order, the first unconfirmed one again on every Timer2 tick, with
// the progress window showing the step reached.
#include "AtLanguage.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace vcl;

namespace {
constexpr std::int32_t kWriteTicks = 30;
}

void TserialForm::btnSetClick(TObject*) {
  btnClose->SetEnabled(true);
  requestedSettings = ShownSettings();
  rxText.clear();
  tickCount = 0;
  progressForm->pbSet->SetPosition(0);
  SendNextSetting();
  Timer2->SetEnabled(true);
  progressForm->ShowModal();
}

bool TserialForm::SendNextSetting() {
  const TAdapterSettings& r = requestedSettings;
  const TAdapterSettings& c = confirmedSettings;
  TProgressBar* bar = progressForm->pbSet;
  const auto send = [&](const char* key, const String& value, int position) {
    SendCommand(atrelle::SettingCommand(key, value));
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
  if (r.AC != c.AC) return send("AC", IntToStr(r.AC), 30), false;
  if (r.DN != c.DN) return sendText("DN", r.DN, 40);
  if (r.PC != c.PC) return sendText("PC", r.PC, 50);
  if (r.RB != c.RB) return sendText("RB", r.RB, 60);
  if (r.UR != c.UR) return send("UR", IntToStr(r.UR), 70), false;
  if (r.US != c.US) return send("US", IntToStr(r.US), 80), false;
  if (r.UP != c.UP) return send("UP", IntToStr(r.UP), 90), false;
  return true;
}

void TserialForm::Timer2Timer(TObject*) {
  if (tickCount >= kWriteTicks) {
    shStatus->SetBrushColor(clWhite);
    progressForm->Close();
    Timer2->SetEnabled(false);
  } else {
    ++tickCount;
  }
  ParseReplies();
  if (SendNextSetting()) {
    progressForm->pbSet->SetPosition(100);
    progressForm->Close();
    Timer2->SetEnabled(false);
  }
}
