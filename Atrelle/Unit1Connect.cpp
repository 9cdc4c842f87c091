// Connecting: CONNECT, the probe with its countdown, the connection timer
// that drives the read-out once the adapter has answered, and DISCONNECT.
#include "Atrelle/Unit1.h"

using namespace vcl;

namespace {
const String kProbe = "ATGDM#";
const String kDotCycleEnd = " . . . . . . . ";
constexpr std::int32_t kReadOutLimit = -100;  // countdown value below which the read-out stops

void SetPortControlsEnabled(TserialForm& f, bool on) {
  f.edPort->SetEnabled(on);
  f.cbBaudRate->SetEnabled(on);
  f.cbStopBits->SetEnabled(on);
  f.cbParity->SetEnabled(on);
}

void SetLamp(TserialForm& f, TColor c) { f.shStatus->SetBrushColor(c); }
TColor Lamp(const TserialForm& f) { return f.shStatus->Brush().Color; }
}  // namespace

void TserialForm::btnConnectClick(TObject*) {
  SetPortControlsEnabled(*this, false);
  dotTimer->SetEnabled(true);
  connectingLabel->SetCaption("Connecting");
  connectingLabel->Show();
  dotLabel->Show();
  dotLabel->SetCaption("");
  rxText.clear();
  awaitingLineStart_ = false;
  // A fresh read-out: what an earlier connection read, perhaps from another
  // adapter, must neither be shown nor skip a query.
  ForgetShownSettings();
  handshakeDone = false;
  if (Lamp(*this) == clRed) SetLamp(*this, clBtnFace);
  tickCount = 0;
  const int entry = cbBaudRate->ItemIndex();
  mTimer->SetInterval(entry >= 0 && entry <= 2 ? 1000 : 100);
  btnConnect->SetEnabled(false);
  btnDisconnect->SetEnabled(true);
  // Only a listed rate counts: free text selects no entry and fails here with
  // the library's conversion error, the port left closed.
  OpenLocalLink(StrToInt(entry >= 0 ? cbBaudRate->Items()[entry] : String()));
  SendCommand(kProbe);
}

void TserialForm::OpenLocalLink(std::int32_t baudRate) {
  mTimer->SetEnabled(true);
  DescribePorts();  // ports come and go: the tooltip is as of this attempt
  const bool opened = OpenPort(baudRate);
  ShowPortTrouble();
  if (!opened) {
    mTimer->SetEnabled(false);
    SetLamp(*this, clRed);
    SetDeviceControls(false);
    return;
  }
  // Opening takes time: counted from here, the first tick comes no earlier
  // than the receive pump's, so it sees an answer that came at once.
  mTimer->SetEnabled(false);
  mTimer->SetEnabled(true);
}

void TserialForm::mTimerTimer(TObject*) {
  // The countdown lives in the label's caption: shown while it sorts after "0".
  countdownLabel->SetVisible(countdownLabel->Caption().compare("0") > 0);
  if (Lamp(*this) == clYellow) countdownLabel->Hide();

  if (mTimer->Interval() == 1000) {
    countdownLabel->SetCaption(IntToStr((100 - 10 * tickCount) / 10));
  } else if (tickCount % 10 == 0) {
    countdownLabel->SetCaption(IntToStr((90 - tickCount) / 10));
  }
  const std::int32_t c = StrToInt(countdownLabel->Caption());

  // Lets the label repaint and a due receive tick run first.
  Application->ProcessMessages();
  // A DISCONNECT handled just now ended this connection: what is left of the
  // tick would take the read-out's echoes for a probe answer.
  if (!mTimer->Enabled()) return;

  if (handshakeDone) {
    if (c < kReadOutLimit) {
      mTimer->SetEnabled(false);
      SetLamp(*this, clWhite);
    } else {
      ++tickCount;
    }
    ParseReplies();
    if (ReadNextSetting()) mTimer->SetEnabled(false);
    return;
  }

  if (rxText.find("ATG") != String::npos) {
    handshakeDone = true;
    tickCount = 0;
    SetLamp(*this, clYellow);
    countdownLabel->Hide();
    rxText.clear();
    return;
  }

  if (c < 0) {
    mTimer->SetEnabled(false);
    SetLamp(*this, clRed);
    countdownLabel->Hide();
    dotTimer->SetEnabled(false);
    connectingLabel->SetCaption("Connected");
    dotLabel->SetCaption("Fail !");
    SetPortControlsEnabled(*this, true);
    btnDisconnect->SetEnabled(false);
    ClosePort();
    SetDeviceControls(false);
  } else {
    ++tickCount;
    SendCommand(kProbe);
  }
  // Each probe is judged on what arrived since the one before, so an old
  // answer cannot count twice.
  rxText.clear();
}

void TserialForm::dotTimerTimer(TObject*) {
  if (dotLabel->Caption().find(kDotCycleEnd) != String::npos)
    dotLabel->SetCaption("");
  else
    dotLabel->SetCaption(dotLabel->Caption() + " .");
  Application->ProcessMessages();
}

void TserialForm::btnDisconnectClick(TObject*) {
  handshakeDone = false;
  dotLabel->Hide();
  dotLabel->SetCaption("");
  connectingLabel->Hide();
  SetPortControlsEnabled(*this, true);
  countdownLabel->Hide();
  ClosePort();
  btnConnect->SetEnabled(true);
  SetLamp(*this, clRed);
  btnDisconnect->SetEnabled(false);
}
