// The function panels: hiding them all, and the Role panel's handlers that
// keep its controls consistent. The handlers keep no state of their own and
// look at the check marks afresh each time: changing a check mark from code
// runs that box's handler at once, inside the handler that changed it.
#include "Binvane/Unit1.h"

using namespace vcl;

void TForm1::HideFunctionPanels() {
  for (TPanel* p : {P_Role, P_Change_L_Name, P_UART, P_Secure, Panel1, P_hw_flow})
    p->SetVisible(false);
}

namespace {

// Steps shared by both radio handlers, after the radio buttons are set.
void FollowRoleChoice(TForm1& f) {
  bool master = f.Role_Master_Rd->Checked();
  f.Role_Master_RmtBd_Lb->SetEnabled(master);
  f.Role_Master_RmtBd_Ed->SetEnabled(master);
  bool slave = f.Role_Slave_Rd->Checked();
  f.Role_Slave_Dis_Chk->SetEnabled(slave);
  f.Role_Slave_Dis_Chk->SetChecked(false);
  f.Role_Slave_RmtBd_Chk->SetEnabled(slave);
  f.Role_Slave_RmtBd_Chk->SetChecked(false);
  f.Role_Slave_RmtBd_ChkClick(&f);
}

}  // namespace

void TForm1::Role_Master_RdClick(TObject*) {
  Role_Slave_Rd->SetChecked(false);
  Role_Master_Rd->SetChecked(true);
  FollowRoleChoice(*this);
}

void TForm1::Role_Slave_RdClick(TObject*) {
  Role_Slave_Rd->SetChecked(true);
  Role_Master_Rd->SetChecked(false);
  FollowRoleChoice(*this);
  Role_Slave_RmtBd_Ed->SetText("");
  Role_Master_RmtBd_Ed->SetText("");
}

void TForm1::Role_Slave_RmtBd_ChkClick(TObject*) {
  bool remote = Role_Slave_RmtBd_Chk->Checked();
  Role_Slave_RmtBd_Lb->SetEnabled(remote);
  Role_Slave_RmtBd_Ed->SetEnabled(remote);
}

// Both boxes only hold a choice that the next SAVE sends; nothing else on the
// panel depends on them, so the PIN can be typed whichever way the box shows.
void TForm1::Security_ChkClick(TObject*) {}
