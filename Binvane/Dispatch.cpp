/*
 * Turns a complete reply frame into what the user sees on Form1. DispatchReply first drops frames
 * too short for their layout, then looks up the opcode's settings group. A query's answer is
 * decoded into a Gen2Record and goes through ShowRecord to its panel; a setting's result goes to
 * the form's SaveAnswered and then to a message box. Device information belongs to the status bar
 * and also chooses the baud list. ShowRecord can also be called on its own with a record that did
 * not come from a reply.
 */
#include "Binvane/Dispatch.h"

#include "Binvane/Unit1.h"
#include "comm/trace.h"
#include "protocol/Frames.h"
#include "protocol/Gen2Settings.h"

using namespace vcl;
using namespace protocol;

namespace {

void Result(bool stored, const char* group) {
  String text = String(group) + (stored ? " Setting Success" : " Setting Failed");
  Application->MessageBox(text, stored ? "Setting Success" : "Setting Failed", MB_OK);
}

// An opcode outside the groups gives a null pointer and counts as no result, so DispatchReply's
// length check applies to it.
bool IsResult(uint8_t opcode) {
  const Gen2GroupInfo* g = GroupOfOpcode(opcode);
  return g && opcode == g->result;
}

void ShowRole(TForm1& f, const RoleRecord& role) {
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

// The note is cleared first and written again only on a difference: setting 1 with 0 in force
// shows it, 1 with 1 leaves it empty.
void ShowFlow(TForm1& f, const FlowRecord& flow) {
  f.Hw_flow_Chk->SetChecked(flow.setting != 0);
  f.Hint_Hw_flow->SetCaption("");
  if (flow.setting != flow.inForce)
    f.Hint_Hw_flow->SetCaption("NOTE: Your setting is not in effect now!");
}

}  // namespace

void ShowRecord(Gen2Group g, const Gen2Record& r, bool inForceKnown) {
  TForm1& f = *Form1;
  switch (g) {
    case Gen2Group::Role:
      ShowRole(f, r.role);
      break;
    case Gen2Group::Security:
      f.Security_Chk->SetChecked(r.security.secure);
      comm::HideInTrace(r.security.pin);  // wherever it comes again
      f.Security_Pin_Ed->SetText(r.security.pin);
      break;
    case Gen2Group::Uart:
      // The baud code has to be translated to a list position by the form, while the stop bit and
      // parity codes serve directly as list indexes.
      f.c_baudrate->SetItemIndex(f.BaudCodeToIndex(r.uart.baudCode));
      f.c_stop->SetItemIndex(r.uart.stopBitsCode);
      f.c_parity->SetItemIndex(r.uart.parityCode);
      break;
    case Gen2Group::Name:
      f.ch_name->SetText(r.name);
      break;
    case Gen2Group::Flow:
      if (inForceKnown)
        ShowFlow(f, r.flow);
      else
        f.Hw_flow_Chk->SetChecked(r.flow.setting != 0);
      break;
  }
}

void DispatchReply(uint8_t opcode, uint8_t n, const uint8_t* p) {
  TForm1& f = *Form1;
  // Done before the length check, so a reply that is then dropped still clears the tip.
  f.SetStatusTip("");
  // A reply shorter than its layout would be read from what earlier frames
  // left in the buffer: it is not acted on. A result is always answered.
  if (!IsResult(opcode) && n < ReplyLayoutLength(opcode)) return;
  if (const Gen2GroupInfo* g = GroupOfOpcode(opcode)) {
    if (opcode == g->query) {
      Gen2Record r;
      DecodeGroup(g->group, p, n, r);
      ShowRecord(g->group, r, true);
      f.QueryShown(g->group);
      return;
    }
    // There is no return here: the form learns the outcome first, then the same opcode goes on to
    // the switch below, which announces it in a message box.
    if (opcode == g->result) f.SaveAnswered(g->group, SettingStored(opcode, n, p));
  }
  switch (opcode) {
    case op::kRoleResult:
      Result(SettingStored(opcode, n, p), "Role");
      break;
    case op::kSecurityResult:
      Result(SettingStored(opcode, n, p), "Secure");
      break;
    case op::kNameResult:
      Result(SettingStored(opcode, n, p), "Local Device Name");
      break;
    case op::kUartResult:
      Result(SettingStored(opcode, n, p), "UART");
      break;
    // Flow control has its own texts instead of Result's, because a stored setting takes effect
    // only after a reboot.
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
      // Selects which baud rates are offered, according to what the adapter reported about itself.
      f.UseBaudList(info.legacyBaudList);
      break;
    }
    default:
      break;
  }
}
