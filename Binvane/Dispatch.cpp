#include "Dispatch.h"

#include "Frames.h"
#include "Unit1.h"

using namespace vcl;
using namespace binvane;

namespace {

void Result(uint8_t result, const char* group) {
  String text = String(group) + (result == 0 ? " Setting Success" : " Setting Failed");
  Application->MessageBox(text, result == 0 ? "Setting Success" : "Setting Failed", MB_OK);
}

void ShowRole(TForm1& f, const uint8_t* p) {
  const RoleRecord role = DecodeRole(p);
  if (role.master) {
    f.Role_Master_Rd->SetChecked(true);
    f.Role_Slave_Rd->SetChecked(false);
    f.Role_Master_RmtBd_Ed->SetText(role.address);
  } else {
    // Selecting "Slave" clears the two options, so they are set after it.
    f.Role_Slave_Rd->SetChecked(true);
    f.Role_Master_Rd->SetChecked(false);
    f.Role_Slave_Dis_Chk->SetChecked(role.discoverable);
    f.Role_Slave_RmtBd_Chk->SetChecked(role.remoteAddressSet);
    f.Role_Slave_RmtBd_Ed->SetText(role.address);
  }
}

void ShowFlow(TForm1& f, const uint8_t* p) {
  f.Hw_flow_Chk->SetChecked(p[0] != 0);
  f.Hint_Hw_flow->SetCaption("");
  if (p[0] != p[1]) f.Hint_Hw_flow->SetCaption("NOTE: Your setting is not in effect now!");
}

}  // namespace

void DispatchReply(uint8_t opcode, uint8_t n, const uint8_t* p) {
  TForm1& f = *Form1;
  f.SetStatusTip("");
  // A reply shorter than its layout would be read from what earlier frames
  // left in the buffer: it is not acted on.
  if (n < ReplyLayoutLength(opcode)) return;
  switch (opcode) {
    case op::kRoleQuery:
      ShowRole(f, p);
      break;
    case op::kRoleResult:
      Result(p[0], "Role");
      break;
    case op::kSecurityQuery:
      f.Security_Chk->SetChecked(p[0] != 0);
      f.Security_Pin_Ed->SetText(SecurityPin(p, n));
      break;
    case op::kSecurityResult:
      Result(p[0], "Secure");
      break;
    case op::kNameQuery:
      f.ch_name->SetText(FieldText(p, kNameLength));
      break;
    case op::kNameResult:
      Result(p[0], "Local Device Name");
      break;
    case op::kUartQuery:
      f.c_baudrate->SetItemIndex(f.BaudCodeToIndex(p[0]));
      f.c_stop->SetItemIndex(p[1]);
      f.c_parity->SetItemIndex(p[2]);
      break;
    case op::kUartResult:
      Result(p[0], "UART");
      break;
    case op::kFlowQuery:
      ShowFlow(f, p);
      break;
    case op::kFlowResult:
      if (n == 1 && p[0] == 0)
        Application->MessageBox(
            "Hardware Flow Control Setting Success!\nNOTE: Reboot is needed to take into effect!",
            "Setting Success", MB_OK);
      else
        Application->MessageBox("Hardware Flow Control Setting Failed", "Setting Failed", MB_OK);
      break;
    case op::kDeviceInfo: {
      DeviceInfo info = DecodeDeviceInfo(p, n);
      f.FirmwareType = info.firmwareType;
      f.StatusBar1->Panels(1)->SetText(info.addressText);
      f.StatusBar1->Panels(2)->SetText(info.firmwareText);
      f.LegacyBaudList = info.legacyBaudList;
      f.c_baudrate->Items().Clear();
      f.c_baudrate->SetText("");
      f.c_baudrate->Items().Assign(info.legacyBaudList ? LegacyBaudItems() : LongBaudItems());
      f.c_baudrate->SetItemIndex(-1);
      break;
    }
    default:
      break;
  }
}
