// Saving a settings group: check the panel's input, ask for confirmation,
// write the group's setting request. The adapter's result is announced by
// the reply dispatcher when it arrives.
#include "SerialCom.h"
#include "Unit1.h"
#include "protocol/Frames.h"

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

bool Fits(const String& text, size_t min, size_t max) {
  return text.size() >= min && text.size() <= max;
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
  std::string request;
  switch (ListBox2->ItemIndex()) {
    case 0: {
      bool master = Role_Master_Rd->Checked();
      bool slave = Role_Slave_Rd->Checked();
      if ((master && Role_Master_RmtBd_Ed->Text().size() != 12) ||
          (slave && Role_Slave_RmtBd_Chk->Checked() && Role_Slave_RmtBd_Ed->Text().size() != 12)) {
        Plain("BD_Address Format Wrong!!", "Error");
        return;
      }
      request = master ? RoleSetting(true, false, false, Role_Master_RmtBd_Ed->Text())
                       : RoleSetting(false, Role_Slave_Dis_Chk->Checked(),
                                     Role_Slave_RmtBd_Chk->Checked(), Role_Slave_RmtBd_Ed->Text());
      break;
    }
    case 1:
      if (!Fits(Security_Pin_Ed->Text(), 1, 12)) {
        Plain("Pin Code Format Wrong!!", "Error");
        return;
      }
      request = SecuritySetting(Security_Chk->Checked(), Security_Pin_Ed->Text());
      break;
    case 2:
      // A box without a selection (its query's answer has not come yet)
      // would send a code the adapter reads as another setting.
      if (c_baudrate->ItemIndex() < 0 || (LegacyBaudList == 1 && c_baudrate->ItemIndex() == 0)) {
        Plain("Baud Rate Not Set!!", "Error");
        return;
      }
      if (c_stop->ItemIndex() < 0) {
        Plain("Stop Bit Not Set!!", "Error");
        return;
      }
      if (c_parity->ItemIndex() < 0) {
        Plain("Parity Bit Not Set!!", "Error");
        return;
      }
      request = UartSetting(Trans(LegacyBaudList, c_baudrate->ItemIndex()), c_stop->ItemIndex(),
                            c_parity->ItemIndex());
      break;
    case 3:
      if (!Fits(ch_name->Text(), 1, 31)) {
        Plain("Local Device Name Format Wrong!!", "Error");
        return;
      }
      request = NameSetting(ch_name->Text());
      break;
    case 4:
      request = FlowSetting(Hw_flow_Chk->Checked());
      break;
    default:
      return;
  }
  // Built before asking: a reply that comes while the box is open changes
  // the panel, and Yes must send what the user was asked about.
  if (!Confirmed()) return;
  if (SerialPort->Write(request.data(), static_cast<int32_t>(request.size())) == 0)
    Plain("Fail To Setting!!!", "Error", PortFailureText());
}
