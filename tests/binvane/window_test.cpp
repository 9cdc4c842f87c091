// The main window at start-up: its state, the port list from the serial map,
// the remembered port and baud rate across two starts, the status bar's
// widths and painting, the smallest size, and the Role panel's handlers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "binvane_fixture.h"
#include "comm/port.h"
#include "support/pty_fixture.h"

namespace binvane::testing {
namespace {

using Window = BinvaneWindow;

// No port has been opened when these checks run. The starting size of 540 by 400 is also the
// smallest one the window accepts, which CannotBeMadeSmallerThan540By400 relies on.
TEST_F(Window, StartsDisconnectedWithThePlaceholderShown) {
  EXPECT_EQ(vcl::Application->Title(), "BT RS232 Serial Adapter Configuration");
  EXPECT_EQ(form->Caption(), "BT RS232 Serial Adapter Configuration");
  EXPECT_EQ(form->Width(), 540);
  EXPECT_EQ(form->Height(), 400);
  EXPECT_EQ(Panel(0), "");
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(Panel(2), "");
  EXPECT_EQ(Panel(3), "v2.0");
  EXPECT_TRUE(form->Panel1->Visible());
  // Each of these panels is set to fill the client area, so they all claim the same space. They
  // start hidden so that none covers Panel1, the placeholder.
  for (vcl::TPanel* p :
       {form->P_Role, form->P_Secure, form->P_UART, form->P_Change_L_Name, form->P_hw_flow}) {
    EXPECT_FALSE(p->Visible()) << p->Name();
    EXPECT_EQ(p->Align(), vcl::TAlign::alClient);
  }
  EXPECT_TRUE(form->ConnectBtn->Enabled());
  EXPECT_FALSE(form->DisconnectBtn->Enabled());
  EXPECT_FALSE(form->Button5->Enabled());
  EXPECT_TRUE(form->rdCOM->Enabled());
  EXPECT_TRUE(form->Com_Baud->Enabled());
  EXPECT_EQ(form->Com_Baud->Text(), "19200");
  EXPECT_EQ(form->ch_name->MaxLength(), 31);
  EXPECT_EQ(form->Security_Pin_Ed->MaxLength(), 12);
  EXPECT_EQ(form->LegacyBaudListValue(), 1);
  EXPECT_EQ(form->FirmwareTypeValue(), -1);
  EXPECT_FALSE(form->TimerReadUart->Enabled());
  EXPECT_EQ(form->TimerReadUart->Interval(), 1000);
  EXPECT_EQ(form->BorderIcons() & vcl::biMaximize, 0u);
  // A fixed list to pick from, unlike rdCOM, which also takes typed text that is not among its
  // items.
  EXPECT_EQ(form->c_baudrate->Style(), vcl::TComboBoxStyle::csDropDownList);
  EXPECT_EQ(form->rdCOM->Items().Count(), 0) << "no port on this test's machine";
}

// The form's list names exactly the controls the loader made from the stored
// form, with their classes: a control added to the stored form alone would
// load with no field.
TEST_F(Window, ListsExactlyTheControlsOfItsStoredForm) {
// TFORM1_CONTROLS applies this macro to each class and field pair. The adjacent literals join into
// one string and the trailing comma separates the set's entries, so a pair (TPanel, P_Role)
// becomes "P_Role: TPanel".
#define AS_STORED(Class, name) #name ": " #Class,
  const std::set<std::string> listed = {TFORM1_CONTROLS(AS_STORED)};
#undef AS_STORED
  std::set<std::string> stored;
  for (int i = 0; i < form->ComponentCount(); ++i)
    stored.insert(form->Components(i)->Name() + ": " + form->Components(i)->ClassName());
  // Sets are compared, so the order of creation does not matter, but a control missing on either
  // side or stored under another class fails the test.
  EXPECT_THAT(stored, ::testing::ContainerEq(listed));
}

// Ports folder links to a pseudo-terminal make the synthesized serial map.
class PortList : public BinvaneWindow {
 protected:
  // All links lead to the same pseudo-terminal, so only the number in the link's name tells the
  // ports apart. This overload throws if the link exists, so a test can make each number only
  // once.
  void Link(int n) {
    std::filesystem::create_symlink(pty_.slavePath(),
                                    ConfigDir() + "/ports/COM" + std::to_string(n));
  }
  std::vector<std::string> Listed() { return form->rdCOM->Items().Items(); }
  comm::testing::Pty pty_;
};

TEST_F(PortList, IsInNumericOrderNotTextOrder) {
  ASSERT_TRUE(pty_.ok());
  // Created out of order, and with numbers where sorting as text would give COM1, COM10, COM2.
  for (int n : {10, 2, 1}) Link(n);
  // The window from SetUp came up before the links existed, so it is started again to fill its
  // list with them.
  Stop();
  Start();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"COM1", "COM2", "COM10"}));
  EXPECT_EQ(form->rdCOM->Text(), "COM1") << "the lowest port on a first start";
}

TEST_F(PortList, HoldsAtMost100Ports) {
  ASSERT_TRUE(pty_.ok());
  // Made from the highest number down, so the expected COM1 to COM100 shows that the limit cuts
  // off the highest numbers (COM101 to COM120), not the links made last.
  for (int n = 120; n >= 1; --n) Link(n);
  Stop();
  Start();
  std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.size(), 100u);
  EXPECT_EQ(listed.front(), "COM1");
  EXPECT_EQ(listed.back(), "COM100");
}

TEST_F(PortList, OpeningTheListFindsNewPortsKeepsTheTypedTextAndNamesEachDevice) {
  ASSERT_TRUE(pty_.ok());
  Link(2);
  Stop();
  Start();
  // A port that is not in the list, so refilling the items must not replace the text with one of
  // them.
  form->rdCOM->UserType("COM7");
  // Plugged in while the program runs; its emulator's link, and one whose
  // emulator was killed (its number is not taken).
  Link(5);
  std::filesystem::create_symlink(ConfigDir() + "/gone", ConfigDir() + "/ports/COM3");
  // Dropping the list down is what looks for ports again; there is no restart here. COM5 appears,
  // while COM3, whose link leads nowhere, stays out.
  form->rdCOM->UserDropDown();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"COM2", "COM5"}));
  EXPECT_EQ(form->rdCOM->Text(), "COM7");
  // The hints name the device at the end of the link, so the expected path is resolved the same
  // way.
  const std::string device = std::filesystem::canonical(pty_.slavePath());
  EXPECT_EQ(
      form->rdCOM->ItemHints(),
      (std::vector<std::string>{"COM2: " + device + " (through " + ConfigDir() + "/ports/COM2)",
                                "COM5: " + device + " (through " + ConfigDir() + "/ports/COM5)"}));
  EXPECT_EQ(form->rdCOM->Hint(), form->rdCOM->ItemHints()[0] + "\n" + form->rdCOM->ItemHints()[1]);
}

// The name must begin with COM in any case; a device prefix before it gives 0. The number may
// follow a space or a plus sign and ends at the first character that is no digit. Zero, negative
// or absent numbers give 0, and one too large for an int stops at 2147483647.
TEST_F(Window, PortNo) {
  struct {
    const char* text;
    int n;
  } cases[] = {{"COM3", 3},  {"com12", 12}, {"COM 7", 7},
               {"COM7x", 7}, {"cOm4", 4},   {"COM0", 0},
               {"COM-2", 0}, {"COM", 0},    {"\\\\.\\COM3", 0},
               {"LPT1", 0},  {"CNCA0", 0},  {"CO", 0},
               {"", 0},      {"COM+5", 5},  {"COM99999999999", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(form->PortNo(c.text), c.n) << c.text;
  EXPECT_EQ(form->PortName(12), "COM12");
}

TEST_F(Window, RemembersPortAndBaudAcrossTwoStarts) {
  Adapter("COM5");
  ASSERT_TRUE(Connect("COM5", "115200"));
  {
    vcl::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Vantrel\\Serial Adapter\\COM Last Opened"));
    // The port is stored with its device prefix, yet after the restart below the box shows plain
    // COM5, so loading has to take the prefix off.
    EXPECT_EQ(reg.ReadString("COM Last Opened"), "\\\\.\\COM5");
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Vantrel\\Serial Adapter\\COM Baud Last Opened"));
    EXPECT_EQ(reg.ReadString("COM Baud Last Opened"), "115200");
  }
  struct stat st;
  ASSERT_EQ(stat((ConfigDir() + "/HKCU.reg").c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Stop();
  Start();
  EXPECT_EQ(form->rdCOM->Text(), "COM5");
  EXPECT_EQ(form->Com_Baud->Text(), "115200");
}

TEST_F(Window, RemembersTextsThatAreNoComNameUnchanged) {
  // Saved directly, without connecting, and without the device prefix that a connection stores.
  // Such a text must come back as it is.
  form->SaveToReg("COM7", "300");
  Stop();
  Start();
  EXPECT_EQ(form->rdCOM->Text(), "COM7");
  EXPECT_EQ(form->Com_Baud->Text(), "300") << "not in the list, shown anyway";
  form->SaveToReg("/dev/ttyUSB0", "19200");
  Stop();
  Start();
  EXPECT_EQ(form->rdCOM->Text(), "/dev/ttyUSB0");
}

// Nothing saved reads as an empty text. The 19200 shown at a first start is therefore a default,
// not a stored value.
TEST_F(Window, NeverConnectedGivesEmptyTexts) {
  EXPECT_EQ(form->LoadReg(), "");
  EXPECT_EQ(form->LoadRegBaud(), "");
}

TEST_F(Window, CannotBeMadeSmallerThan540By400) {
  form->SetBounds(form->Left(), form->Top(), 300, 200);
  EXPECT_EQ(form->Width(), 540);
  EXPECT_EQ(form->Height(), 400);
  // Each dimension is limited on its own: the width of 800 is taken while the height of 300 is
  // raised to 400.
  form->SetBounds(form->Left(), form->Top(), 800, 300);
  EXPECT_EQ(form->Width(), 800);
  EXPECT_EQ(form->Height(), 400);
}

class StatusBarWidths : public BinvaneWindow {
 protected:
  std::vector<int> Widths() {
    std::vector<int> w;
    for (int i = 0; i < 4; ++i) w.push_back(form->StatusBar1->Panels(i)->Width());
    return w;
  }
  void SetWidth(int w) { form->SetBounds(form->Left(), form->Top(), w, form->Height()); }
};

TEST_F(StatusBarWidths, FollowTheRules) {
  // At 540 the two first panels sit at their minimum.
  EXPECT_EQ(Widths(), (std::vector<int>{130, 170, 540 - 365, 65}));
  // The bar width kept here is the base from which the next resize measures its change.
  EXPECT_EQ(form->LastBarWidthValue(), form->StatusBar1->Width());

  SetWidth(630);  // +90: a third each to panels 0 and 1
  EXPECT_EQ(Widths(), (std::vector<int>{160, 200, 630 - 425, 65}));
  SetWidth(629);  // a change of 1 truncates to nothing, the bar width follows
  EXPECT_EQ(Widths(), (std::vector<int>{160, 200, 629 - 425, 65}));
  EXPECT_EQ(form->LastBarWidthValue(), form->StatusBar1->Width());
  // Two more steps of -1, each truncated to 0. Since the base moves with every step, the lost
  // thirds never add up; a single jump from 630 to 627 would have taken 1 off each panel.
  SetWidth(628);
  SetWidth(627);
  EXPECT_EQ(Widths(), (std::vector<int>{160, 200, 627 - 425, 65}))
      << "slow dragging changes them less";
  SetWidth(540);  // -87: a third (-29) off each
  EXPECT_EQ(Widths(), (std::vector<int>{131, 171, 540 - 367, 65}));
  // Each step gives 2 / 3 = 0 to panels 0 and 1, so panel 2 takes all 60 pixels.
  for (int w = 542; w <= 600; w += 2) SetWidth(w);  // each step too small to count
  EXPECT_EQ(Widths(), (std::vector<int>{131, 171, 600 - 367, 65}));
  // -60 / 3 = -20 would leave 111 and 151, so both panels stop at 130 and 170.
  SetWidth(540);  // -20 each would go below the minimums
  EXPECT_EQ(Widths(), (std::vector<int>{130, 170, 540 - 365, 65}));
  SetWidth(1000);
  std::vector<int> w = Widths();
  EXPECT_EQ(w[3], 65);
  EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 1000) << "panel 2 takes the rest of the outer width";
  EXPECT_EQ(Panel(3), "v2.0");
}

TEST_F(Window, StatusPanelsArePaintedInArialOnButtonFace) {
  form->SetStatusTip("Com Port Opened!");
  form->StatusBar1->Canvas().ClearRecorded();
  form->StatusBar1->Paint();  // panel 3 is owner-drawn: from then on all are
  // Drops the first pass, so that only a paint with every panel owner-drawn is examined.
  form->StatusBar1->Canvas().ClearRecorded();
  form->StatusBar1->Paint();
  const auto& ops = form->StatusBar1->Canvas().Recorded();
  int texts = 0;
  for (const auto& op : ops) {
    if (op.kind == vcl::TCanvas::Op::Fill) {
      EXPECT_EQ(op.brush.Color, vcl::clBtnFace);
      continue;
    }
    ++texts;
    EXPECT_EQ(op.font.Name, "Arial");
    EXPECT_EQ(op.font.Color, vcl::clBlack);
    EXPECT_EQ(op.font.Size(), form->Font().Size() - 1);
    EXPECT_EQ(op.flags, vcl::DT_SINGLELINE);
  }
  // One text for each panel, although panels 1 and 2 are empty: an empty panel still makes its
  // drawing call.
  EXPECT_EQ(texts, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(form->StatusBar1->Panels(i)->Style(), vcl::TStatusPanelStyle::psOwnerDraw);
  bool tipDrawn = false;
  // The tip must be drawn in the rectangle of panel 0, not merely somewhere on the bar.
  for (const auto& op : ops)
    tipDrawn |= op.kind == vcl::TCanvas::Op::Text && op.text == "Com Port Opened!" &&
                op.rect == form->StatusBar1->PanelDrawRect(0);
  EXPECT_TRUE(tipDrawn);
}

TEST_F(Window, RoleHandlersEndInTheirStates) {
  // Two different texts, so that a handler that mixed up the boxes would show.
  form->Role_Master_RmtBd_Ed->SetText("0123456789AB");
  form->Role_Slave_RmtBd_Ed->SetText("AABBCCDDEEFF");
  form->Role_Master_Rd->Click();
  EXPECT_TRUE(form->Role_Master_Rd->Checked());
  EXPECT_FALSE(form->Role_Slave_Rd->Checked());
  EXPECT_TRUE(form->Role_Master_RmtBd_Lb->Enabled());
  EXPECT_TRUE(form->Role_Master_RmtBd_Ed->Enabled());
  EXPECT_FALSE(form->Role_Slave_Dis_Chk->Enabled());
  EXPECT_FALSE(form->Role_Slave_RmtBd_Chk->Enabled());
  EXPECT_FALSE(form->Role_Slave_RmtBd_Ed->Enabled());
  EXPECT_EQ(form->Role_Master_RmtBd_Ed->Text(), "0123456789AB") << "texts kept";
  EXPECT_EQ(form->Role_Slave_RmtBd_Ed->Text(), "AABBCCDDEEFF");

  // Unlike the click on Master, this one empties both address boxes. The slave's box also stays
  // disabled until its check box is ticked.
  form->Role_Slave_Rd->Click();
  EXPECT_TRUE(form->Role_Slave_Rd->Checked());
  EXPECT_FALSE(form->Role_Master_Rd->Checked());
  EXPECT_FALSE(form->Role_Master_RmtBd_Ed->Enabled());
  EXPECT_TRUE(form->Role_Slave_Dis_Chk->Enabled());
  EXPECT_FALSE(form->Role_Slave_Dis_Chk->Checked());
  EXPECT_TRUE(form->Role_Slave_RmtBd_Chk->Enabled());
  EXPECT_FALSE(form->Role_Slave_RmtBd_Ed->Enabled());
  EXPECT_EQ(form->Role_Master_RmtBd_Ed->Text(), "");
  EXPECT_EQ(form->Role_Slave_RmtBd_Ed->Text(), "");

  // Filled again because the click on Slave emptied it. Ticking and unticking the check box may
  // only enable and disable the box, not clear it.
  form->Role_Slave_RmtBd_Ed->SetText("kept");
  form->Role_Slave_RmtBd_Chk->Click();
  EXPECT_TRUE(form->Role_Slave_RmtBd_Lb->Enabled());
  EXPECT_TRUE(form->Role_Slave_RmtBd_Ed->Enabled());
  form->Role_Slave_RmtBd_Chk->Click();
  EXPECT_FALSE(form->Role_Slave_RmtBd_Ed->Enabled());
  EXPECT_EQ(form->Role_Slave_RmtBd_Ed->Text(), "kept");
}

}  // namespace
}  // namespace binvane::testing
