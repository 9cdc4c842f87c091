// Reading a settings group: show its panel, clear what the answer will fill,
// send the group's query. The answer is applied whenever it arrives.
#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "protocol/Frames.h"

using namespace vcl;
using namespace protocol;

void TForm1::ListBox2Click(TObject*) {
  Button5->SetEnabled(true);
  std::string query;
  TPanel* panel = nullptr;
  const char* tip = nullptr;
  switch (ListBox2->ItemIndex()) {
    case 0:
      Role_Slave_RdClick(this);
      query = Query(op::kRoleQuery), panel = P_Role, tip = "Reading Role...";
      break;
    case 1:
      Security_Chk->SetChecked(false);
      Security_Pin_Ed->SetText("");
      query = Query(op::kSecurityQuery), panel = P_Secure, tip = "Reading Secure...";
      break;
    case 2:
      c_baudrate->SetItemIndex(-1);
      c_stop->SetItemIndex(-1);
      c_parity->SetItemIndex(-1);
      query = Query(op::kUartQuery), panel = P_UART, tip = "Reading UART...";
      break;
    case 3:
      ch_name->SetText("");
      query = Query(op::kNameQuery), panel = P_Change_L_Name, tip = "Reading Local Name...";
      break;
    case 4:
      Hw_flow_Chk->SetChecked(false);
      // The note belongs to the answer it came with, perhaps another adapter's.
      Hint_Hw_flow->SetCaption("");
      query = Query(op::kFlowQuery), panel = P_hw_flow,
      tip = "Reading Harware Flow Control Setting...";
      break;
    default:
      break;
  }
  HideFunctionPanels();
  if (panel) {
    panel->SetVisible(true);
    SetStatusTip(tip);
  }
  if (!SerialPort || !SerialPort->IsOpen()) {
    SetStatusTip("Please open COM port first!");
    return;
  }
  if (!query.empty()) WriteRequest(query);
}

void TForm1::WriteRequest(const std::string& request) {
  // The security group's exchange, reply included, is masked in the trace.
  SerialPort->MarkSecretExchange(RequestCarriesPin(request));
  if (SerialPort->Write(request.data(), static_cast<int32_t>(request.size())) != 0) return;
  if (SerialPort->Gone())
    PortGone();
  else
    Application->ShowMessageBox(
        {"Failed To Write COM Port!!!", "Error", MB_OK | MB_ICONERROR, true, PortFailureText()});
}
