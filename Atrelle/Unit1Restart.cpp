// CLOSE: restart the adapter with "ATINI#", resent every 300 ms until it
// answers or ten ticks pass, then end the program.
#include "AtLanguage.h"
#include "Unit1.h"

using namespace vcl;

namespace {
constexpr std::int32_t kRestartTicks = 10;
}

void TserialForm::btnCloseClick(TObject*) {
  // The user is leaving: a write or a UART change now would share the
  // receive text with the restart and could hide its answer.
  btnSet->SetEnabled(false);
  btnAdvance->SetEnabled(false);
  SendCommand(String(atrelle::kRestartCommand));
  rebootTicks = 0;
  tReboot->SetEnabled(true);
}

void TserialForm::tRebootTimer(TObject*) {
  if (atrelle::FindKey(rxText, "ATINI", 5) > 0 || rebootTicks >= kRestartTicks) {
    Close();
    return;
  }
  ++rebootTicks;
  SendCommand(String(atrelle::kRestartCommand));
}
