// Connecting and disconnecting: the one SerialCom object, the connection
// bar's states, the registry memory and the device-information request.
#include "Binvane/ReplyReceiver.h"
#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "comm/com_names.h"
#include "protocol/Frames.h"

using namespace vcl;

SerialCom* SerialPort = nullptr;

namespace {

void ShowConnected(TForm1& f, bool connected) {
  f.ConnectBtn->SetEnabled(!connected);
  f.rdCOM->SetEnabled(!connected);
  f.DisconnectBtn->SetEnabled(connected);
  f.Com_Baud->SetEnabled(!connected);
}

}  // namespace

void TForm1::ConnectBtnClick(TObject*) {
  if (!SerialPort) SerialPort = new SerialCom(ReceiveBytes, Form1, DeviceGone);
  SetStatusTip("Opening Com Port...");
  String text = rdCOM->Text();
  int n = PortNo(text);
  String port = n != 0 ? "\\\\.\\" + comm::ComName(n) : text;
  int baud = StrToInt(Com_Baud->Text());  // a non-number ends here, in the exception box

  // Nothing of an earlier connection (a frame cut short, blocks not yet fed)
  // may be taken for this adapter's replies.
  receiving_->Reset();
  if (SerialPort->Open(port.c_str(), baud, 8, 0, 0) != 0) {
    SetStatusTip("Open COM Port Failed!");
    Application->ShowMessageBox(
        {"Open COM Port Failed", "Comm Error", MB_OK | MB_ICONERROR, true, PortFailureText()});
    delete SerialPort;
    SerialPort = nullptr;
    return;
  }
  ShowConnected(*this, true);
  SetStatusTip("Com Port Opened!");
  try {
    SaveToReg(port, Com_Baud->Text());
  } catch (const Exception& e) {
    // The port is open and usable: report the registry's error, but still
    // ask the adapter who it is, or it would never be identified.
    Application->HandleException(e);
  }
  WriteRequest(protocol::DeviceInfoRequest());
}

void TForm1::DisconnectBtnClick(TObject*) {
  SetStatusTip("Closing Com Port...");
  if (SerialPort) SerialPort->Close();
  receiving_->Reset();  // blocks still waiting are dropped
  savedGroup_.reset();  // a result that comes now is no answer to it
  SetStatusTip("Com Port Closed!");
  StatusBar1->Panels(1)->SetText("");
  StatusBar1->Panels(2)->SetText("");
  // Back to the legacy list, in the box too: codes are read and made by the
  // list the user sees, also when the next adapter never says who it is.
  UseBaudList(1);
  ShowConnected(*this, false);
  HideFunctionPanels();
  Panel1->SetVisible(true);
}

void TForm1::PortGone() {
  // Told already (the port was closed since), or another port is open now.
  if (!SerialPort || !SerialPort->IsOpen() || !SerialPort->Gone()) return;
  // Not over the save's confirmation: the save tells it once that is answered.
  if (confirming_) return;
  const String why = PortFailureText();
  DisconnectBtnClick(this);
  Application->ShowMessageBox({"COM Port Lost", "Comm Error", MB_OK | MB_ICONERROR, true, why});
}
