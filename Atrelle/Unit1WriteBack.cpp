// SET: every setting that differs from what the adapter confirmed is sent in
// a fixed order, the first unconfirmed one again on every Timer2 tick, with
// the progress window showing the step reached. A write that runs out of
// ticks ends with the lamp white and the panel as the user left it, so the
// next SET sends again what is still not confirmed.
#include "Atrelle/Unit1.h"
#include "Atrelle/Unit1Settings.h"
#include "Atrelle/Unit2.h"
#include "protocol/AtLanguage.h"

using namespace vcl;

namespace {
constexpr std::int32_t kWriteTicks = 30;

bool Same(const SettingPlace& place, const TAdapterSettings& a, const TAdapterSettings& b) {
  return place.text ? a.*place.text == b.*place.text : a.*place.number == b.*place.number;
}

// The panel's names of the settings, in the order they are written, whose values differ.
String Differing(const TAdapterSettings& a, const TAdapterSettings& b) {
  String names;
  for (const protocol::Gen1Setting* s : protocol::Gen1WriteOrder())
    if (!Same(PlaceOf(s->key), a, b))
      names += String(names.empty() ? "" : ", ") + PlaceOf(s->key).label;
  return names;
}
}  // namespace

void TserialForm::btnSetClick(TObject*) {
  btnClose->SetEnabled(true);
  requestedSettings = ShownSettings();
  rxText.clear();
  tickCount = 0;
  progressForm->pbSet->SetPosition(0);
  gbDevice->SetHint("");
  SendNextSetting();
  Timer2->SetEnabled(true);
  progressForm->ShowModal();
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
    progressForm->pbSet->SetPosition(static_cast<int>(100 * (step + 1) / (order.size() + 1)));
    // Device mode and discoverability go out back to back with the next
    // step, but the write is done only once the adapter has confirmed them too.
    if (!place.sentWithNext) return false;
    withNextConfirmed = false;
  }
  return withNextConfirmed;
}

void TserialForm::Timer2Timer(TObject*) {
  const bool timedOut = tickCount >= kWriteTicks;
  if (timedOut) {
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
  } else if (timedOut) {
    // The lamp sits on the hidden PC panel: the device panel says it too.
    gbDevice->SetHint(
        "Not confirmed by the adapter: " + Differing(requestedSettings, confirmedSettings) +
        ". The panel keeps what you entered; SET sends it again.");
  }
}
