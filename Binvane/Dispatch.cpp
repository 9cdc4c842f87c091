#include "Dispatch.h"

#include "Unit1.h"
#include "protocol/Frames.h"
#include "protocol/Gen2Settings.h"

using namespace vcl;
using namespace protocol;

namespace {

void Result(bool stored, const char* group) {
  String text = String(group) + (stored ? " Setting Success" : " Setting Failed");
  Application->MessageBox(text, stored ? "Setting Success" : "Setting Failed", MB_OK);
}

bool IsResult(uint8_t opcode) {
  const Gen2GroupInfo* g = GroupOfOpcode(opcode);
  return g && opcode == g->result;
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

void ShowFlow(TForm1& f, const FlowRecord& flow) {
  f.Hw_flow_Chk->SetChecked(flow.setting != 0);
  f.Hint_Hw_flow->SetCaption("");
  if (flow.setting != flow.inForce)
    f.Hint_Hw_flow->SetCaption("NOTE: Your setting is not in effect now!");
}

}  // namespace

void DispatchReply(uint8_t opcode, uint8_t n, const uint8_t* p) {
  TForm1& f = *Form1;
  f.SetStatusTip("");
  // A reply shorter than its layout would be read from what earlier frames
  // left in the buffer: it is not acted on. A result is always answered.
  if (!IsResult(opcode) && n < ReplyLayoutLength(opcode)) return;
  switch (opcode) {
    case op::kRoleQuery:
      ShowRole(f, p);
      break;
    case op::kRoleResult:
      Result(SettingStored(opcode, n, p), "Role");
      break;
    case op::kSecurityQuery: {
      const SecurityRecord security = DecodeSecurity(p, n);
      f.Security_Chk->SetChecked(security.secure);
      f.Security_Pin_Ed->SetText(security.pin);
      break;
    }
    case op::kSecurityResult:
      Result(SettingStored(opcode, n, p), "Secure");
      break;
    case op::kNameQuery:
      f.ch_name->SetText(DecodeName(p));
      break;
    case op::kNameResult:
      Result(SettingStored(opcode, n, p), "Local Device Name");
      break;
    case op::kUartQuery: {
      const UartRecord uart = DecodeUart(p);
      f.c_baudrate->SetItemIndex(f.BaudCodeToIndex(uart.baudCode));
      f.c_stop->SetItemIndex(uart.stopBitsCode);
      f.c_parity->SetItemIndex(uart.parityCode);
      break;
    }
    case op::kUartResult:
      Result(SettingStored(opcode, n, p), "UART");
      break;
    case op::kFlowQuery:
      ShowFlow(f, DecodeFlow(p));
      break;
    case op::kFlowResult:
      if (SettingStored(opcode, n, p))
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
      f.UseBaudList(info.legacyBaudList);
      break;
    }
    default:
      break;
  }
}
