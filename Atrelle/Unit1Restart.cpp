// CLOSE: restart the adapter so that it takes up what SET wrote, then end the
// program. The command goes out again on every tick until the adapter
// answers, so one lost command does not leave it on its old settings; the
// tick count bounds the wait, so an adapter that is gone cannot keep the
// program open.
#include "Atrelle/Unit1.h"
#include "protocol/AtAnswers.h"
#include "protocol/AtLanguage.h"

using namespace vcl;

namespace {
constexpr std::int32_t kRestartTicks = 10;
}

void TserialForm::btnCloseClick(TObject*) {
  // The user is leaving: a write or a UART change now would share the
  // receive text with the restart and could hide its answer.
  btnSet->SetEnabled(false);
  btnAdvance->SetEnabled(false);
  SendCommand(String(protocol::kRestartCommand));
  rebootTicks = 0;
  tReboot->SetEnabled(true);
}

void TserialForm::tRebootTimer(TObject*) {
  if (protocol::AnswerScan(rxText).Restarted() || rebootTicks >= kRestartTicks) {
    Close();
    return;
  }
  ++rebootTicks;
  SendCommand(String(protocol::kRestartCommand));
}
