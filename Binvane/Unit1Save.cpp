// Saving a settings group: check the panel's input, ask for confirmation,
// write the group's setting request. The adapter's result is announced by
// the reply dispatcher when it arrives.
#include "Binvane/Dispatch.h"
#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "protocol/Frames.h"
#include "protocol/Gen2Settings.h"

using namespace vcl;
using namespace protocol;

namespace {

// The system's plain box: no owner window, OK, no icon.
void Plain(const char* text, const char* caption, const String& detail = {}) {
  Application->ShowMessageBox({text, caption, MB_OK, /*owned*/ false, detail});
}

bool Confirmed() {
  return Application->MessageBox("Are you sure SAVE this setting?", "Confirm Message",
                                 MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

// The box of each reason a group cannot be saved.
const char* FaultText(Gen2Fault fault) {
  switch (fault) {
    case Gen2Fault::AddressFormat:
      return "BD_Address Format Wrong!!";
    case Gen2Fault::PinFormat:
      return "Pin Code Format Wrong!!";
    case Gen2Fault::BaudNotSet:
      return "Baud Rate Not Set!!";
    case Gen2Fault::StopBitsNotSet:
      return "Stop Bit Not Set!!";
    case Gen2Fault::ParityNotSet:
      return "Parity Bit Not Set!!";
    case Gen2Fault::NameFormat:
      return "Local Device Name Format Wrong!!";
    case Gen2Fault::None:
      break;
  }
  return "";
}

}  // namespace

int TForm1::Trans(int legacyBaudList, int index) { return protocol::Trans(legacyBaudList, index); }

int TForm1::BaudCodeToIndex(int code) { return protocol::BaudCodeToIndex(LegacyBaudList, code); }

void TForm1::UseBaudList(int legacyBaudList) {
  LegacyBaudList = legacyBaudList;
  c_baudrate->Items().Clear();
  c_baudrate->SetText("");
  c_baudrate->Items().Assign(legacyBaudList ? LegacyBaudItems() : LongBaudItems());
  c_baudrate->SetItemIndex(-1);
}

void TForm1::Button5Click(TObject*) {
  if (!SerialPort || !SerialPort->IsOpen()) {
    Plain("Please Connect COM Port First!!", "Set Error");
    return;
  }
  // The panel's group as a record, checked as every program checks it.
  Gen2Group group;
  Gen2Record record;
  switch (ListBox2->ItemIndex()) {
    case 0:
      group = Gen2Group::Role;
      record.role.master = Role_Master_Rd->Checked();
      if (record.role.master) {
        record.role.address = Role_Master_RmtBd_Ed->Text();
      } else {
        record.role.discoverable = Role_Slave_Dis_Chk->Checked();
        record.role.remoteAddressSet = Role_Slave_RmtBd_Chk->Checked();
        record.role.address = Role_Slave_RmtBd_Ed->Text();
      }
      break;
    case 1:
      group = Gen2Group::Security;
      record.security = {Security_Chk->Checked(), Security_Pin_Ed->Text()};
      break;
    case 2:
      group = Gen2Group::Uart;
      // A box without a selection (its query's answer has not come yet)
      // would send a code the adapter reads as another setting.
      record.uart.baudCode =
          c_baudrate->ItemIndex() < 0 ? -1 : Trans(LegacyBaudList, c_baudrate->ItemIndex());
      record.uart.stopBitsCode = c_stop->ItemIndex();
      record.uart.parityCode = c_parity->ItemIndex();
      break;
    case 3:
      group = Gen2Group::Name;
      record.name = ch_name->Text();
      break;
    case 4:
      group = Gen2Group::Flow;
      record.flow.setting = Hw_flow_Chk->Checked() ? 1 : 0;
      break;
    default:
      return;
  }
  if (const Gen2Fault fault = CheckGroup(group, record, LegacyBaudList == 1);
      fault != Gen2Fault::None) {
    Plain(FaultText(fault), "Error");
    return;
  }
  const std::string request = GroupRequest(group, record);
  // Built before asking: a reply that comes while the box is open changes
  // the panel, and Yes must send what the user was asked about.
  confirming_ = true;
  const bool yes = Confirmed();
  confirming_ = false;
  // Gone while the box was open: told now that it is closed (after Yes, by
  // the write that fails), and nothing is sent.
  if (!yes) {
    PortGone();
    return;
  }
  // A reply taken in while the box was open does not stand for what is saved.
  ShowRecord(group, record, false);
  SerialPort->MarkSecretExchange(RequestCarriesPin(request));
  if (SerialPort->Write(request.data(), static_cast<int32_t>(request.size())) == 0) {
    if (SerialPort->Gone())
      PortGone();
    else
      Plain("Fail To Setting!!!", "Error", PortFailureText());
    return;
  }
  savedGroup_ = group;
  savedRecord_ = record;
  answerOverSaved_ = false;
}

void TForm1::QueryShown(Gen2Group g) {
  if (savedGroup_ == g) answerOverSaved_ = true;
}

void TForm1::SaveAnswered(Gen2Group g, bool stored) {
  if (savedGroup_ != g) return;
  if (stored && answerOverSaved_) ShowRecord(g, savedRecord_, false);
  savedGroup_.reset();
}
