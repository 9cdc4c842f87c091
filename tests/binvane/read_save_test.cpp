// Reading a group (ListBox2Click) and saving it (Button5Click) against an
// emulated adapter in process: the checks, the boxes and the bytes written.
#include <gtest/gtest.h>

#include <functional>

#include "binvane_fixture.h"

namespace binvane::testing {
namespace {

// Starts each test with COM3 open, the device information in and the box record empty. The query
// sent on connecting is already among the adapter's writes, so tests compare WriteCount() with a
// count taken earlier, not with zero.
class Connected : public BinvaneWindow {
 protected:
  void SetUp() override {
    BinvaneWindow::SetUp();
    // Quirks() is virtual and called here, not in a constructor, so a derived fixture's override
    // is the one that takes effect.
    adapter = Adapter("COM3", Quirks());
    ASSERT_TRUE(Connect("COM3"));
    // Waiting for the device information keeps its answer from arriving in the middle of a test. A
    // failed ASSERT in SetUp also keeps the test body from running.
    ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); })) << "no device information";
    vcl::Application->ClearMessageBoxesShown();
  }
  virtual emulator::Quirks Quirks() { return {}; }

  std::string LastWrite() {
    // Works on one copy of the record; back() on an empty vector would be undefined, so no writes
    // gives an empty string.
    auto writes = adapter->Writes();
    return writes.empty() ? "" : writes.back();
  }
  size_t WriteCount() { return adapter->Writes().size(); }

  // Picks a list entry as the user does and waits for the adapter's answer.
  void Pick(int index) {
    // The click puts a tip in Panel(0) and the answer empties it, so an empty Panel(0) marks the
    // end of the exchange.
    form->ListBox2->UserClick(index);
    // A failed ASSERT leaves only Pick; the calling test carries on after it.
    ASSERT_TRUE(PumpUntil([&] { return Panel(0).empty(); })) << "no answer to " << index;
  }

  std::shared_ptr<emulator::InProcessAdapter> adapter;
};

// One group's read. The callbacks run in the order dirty, click, cleared, answer, answered. They
// take the form as an argument because the table is built at start-up, before a test has a window.
struct ReadCase {
  int index;
  // The code byte and a zero length, as a query carries no data. In these tables a group's save
  // code is its query code less one: 0x02 reads the role and 0x01 writes it.
  std::string query;
  const char* tip;
  std::function<vcl::TPanel*(TForm1&)> panel;
  std::function<void(TForm1&)> dirty;     // what the user left in the panel
  std::function<void(TForm1&)> cleared;   // checks right after the click
  std::function<void(TForm1&)> answered;  // checks once the answer is in
};

const ReadCase kReads[] = {
    {0, Bytes({0x02, 0x00}), "Reading Role...", [](TForm1& f) { return f.P_Role; },
     [](TForm1& f) {
       // The dirty values differ from the cleared ones, so a field the click forgot to reset would
       // show up.
       f.Role_Master_Rd->SetChecked(true);
       f.Role_Master_RmtBd_Ed->SetText("0123456789AB");
     },
     [](TForm1& f) {
       // Cleared means slave with discoverable off. The answer turns discoverable on, so that
       // check box tells the two states apart.
       EXPECT_TRUE(f.Role_Slave_Rd->Checked());
       EXPECT_FALSE(f.Role_Slave_Dis_Chk->Checked());
       EXPECT_EQ(f.Role_Master_RmtBd_Ed->Text(), "");
       EXPECT_EQ(f.Role_Slave_RmtBd_Ed->Text(), "");
     },
     [](TForm1& f) {  // the emulator's slave, discoverable
       EXPECT_TRUE(f.Role_Slave_Rd->Checked());
       EXPECT_TRUE(f.Role_Slave_Dis_Chk->Checked());
       EXPECT_FALSE(f.Role_Slave_RmtBd_Chk->Checked());
     }},
    {1, Bytes({0x05, 0x00}), "Reading Secure...", [](TForm1& f) { return f.P_Secure; },
     [](TForm1& f) {
       f.Security_Chk->SetChecked(true);
       f.Security_Pin_Ed->SetText("9999");
     },
     [](TForm1& f) {
       EXPECT_FALSE(f.Security_Chk->Checked());
       EXPECT_EQ(f.Security_Pin_Ed->Text(), "");
     },
     [](TForm1& f) {
       EXPECT_TRUE(f.Security_Chk->Checked());
       EXPECT_EQ(f.Security_Pin_Ed->Text(), "1234");
     }},
    {2, Bytes({0x0B, 0x00}), "Reading UART...", [](TForm1& f) { return f.P_UART; },
     [](TForm1& f) {
       f.c_baudrate->SetItemIndex(2);
       f.c_stop->SetItemIndex(1);
       f.c_parity->SetItemIndex(1);
     },
     [](TForm1& f) {
       // An index of -1 is no selection, so until the answer comes the lists claim no setting.
       EXPECT_EQ(f.c_baudrate->ItemIndex(), -1);
       EXPECT_EQ(f.c_stop->ItemIndex(), -1);
       EXPECT_EQ(f.c_parity->ItemIndex(), -1);
     },
     [](TForm1& f) {
       // The baud rate is compared by its text, as an entry's place in the list is not the
       // adapter's code for it; stop bit and parity are compared by index.
       EXPECT_EQ(f.c_baudrate->Text(), "115200");
       EXPECT_EQ(f.c_stop->ItemIndex(), 0);
       EXPECT_EQ(f.c_parity->ItemIndex(), 0);
     }},
    {3, Bytes({0x08, 0x00}), "Reading Local Name...", [](TForm1& f) { return f.P_Change_L_Name; },
     [](TForm1& f) { f.ch_name->SetText("typed"); },
     [](TForm1& f) { EXPECT_EQ(f.ch_name->Text(), ""); },
     [](TForm1& f) { EXPECT_EQ(f.ch_name->Text(), "Binvane-BT"); }},
    {4, Bytes({0x15, 0x00}), "Reading Harware Flow Control Setting...",
     [](TForm1& f) { return f.P_hw_flow; },
     [](TForm1& f) {  // an earlier answer, perhaps another adapter's, left its note
       f.Hw_flow_Chk->SetChecked(true);
       f.Hint_Hw_flow->SetCaption("NOTE: Your setting is not in effect now!");
     },
     [](TForm1& f) {
       EXPECT_FALSE(f.Hw_flow_Chk->Checked());
       EXPECT_EQ(f.Hint_Hw_flow->Caption(), "");
     },
     [](TForm1& f) {
       // The emulator's setting is off, so this looks the same as the cleared panel. That the
       // answer came is seen from Panel(0) emptying, not from here.
       EXPECT_FALSE(f.Hw_flow_Chk->Checked());
       EXPECT_EQ(f.Hint_Hw_flow->Caption(), "");
     }},
};

class Read : public Connected, public ::testing::WithParamInterface<ReadCase> {};

INSTANTIATE_TEST_SUITE_P(EveryGroup, Read, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::to_string(info.param.index); });

// The cleared checks must come before PumpUntil, which lets the answer in and fills the panel
// again.
TEST_P(Read, ShowsThePanelClearsItSendsTheQueryAndTakesTheAnswer) {
  const ReadCase& c = GetParam();
  c.dirty(*form);
  size_t before = WriteCount();
  form->ListBox2->UserClick(c.index);
  EXPECT_TRUE(form->Button5->Enabled());
  // Compared letter by letter, so the table has to spell each tip just as the window does.
  EXPECT_EQ(Panel(0), c.tip);
  c.cleared(*form);
  // Exactly one of the six may be visible. Panel1 is among them because it is what the window
  // shows after a disconnect, and a pick has to hide it.
  for (vcl::TPanel* p : {form->P_Role, form->P_Secure, form->P_UART, form->P_Change_L_Name,
                         form->P_hw_flow, form->Panel1})
    EXPECT_EQ(p->Visible(), p == c.panel(*form)) << p->Name();
  ASSERT_TRUE(PumpUntil([&] { return Panel(0).empty(); })) << "the answer never came";
  // One more write, no more: a pick sends its query once and nothing along with it.
  ASSERT_EQ(WriteCount(), before + 1);
  EXPECT_EQ(LastWrite(), c.query);
  c.answered(*form);
  EXPECT_TRUE(Boxes().empty());
}

// Uses BinvaneWindow itself, so no port is open. The panel is still shown and cleared, but the
// status bar carries a hint instead of a reading tip, and no box interrupts the user.
TEST_F(BinvaneWindow, PickingWhileDisconnectedShowsThePanelAndWritesNothing) {
  form->ch_name->SetText("typed");
  form->ListBox2->UserClick(3);
  EXPECT_TRUE(form->P_Change_L_Name->Visible());
  EXPECT_EQ(form->ch_name->Text(), "");
  EXPECT_EQ(Panel(0), "Please open COM port first!");
  EXPECT_TRUE(form->Button5->Enabled());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Connected, PickingTheSameEntryTwiceAsksTwice) {
  Pick(3);
  // If the second pick of the same entry were ignored, this text would stay.
  form->ch_name->SetText("typed");
  Pick(3);
  EXPECT_EQ(form->ch_name->Text(), "Binvane-BT");
  auto writes = adapter->Writes();
  // The query sent on connecting and the two picks make at least three, which also keeps the
  // indexes below in range.
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes[writes.size() - 1], Bytes({0x08, 0x00}));
  EXPECT_EQ(writes[writes.size() - 2], Bytes({0x08, 0x00}));
}

// ---- Saving ----

struct SaveCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int index;
  // Runs after the group was read, so fields it leaves alone keep the adapter's answer.
  std::function<void(TForm1&)> input;
  std::string written;  // empty: nothing may be written
  // Each row sets either this or result, never both; the test chooses its path by this pointer.
  const char* refusal;  // the format box, or null
  const char* result;   // the adapter's result box once written, or null
};

// Built by count because a literal of NUL characters would be cut at the first one when made into
// a string.
std::string Zeros(int n) { return std::string(n, '\0'); }

// A written frame is the save code, the payload length and the payload. Short fields are filled
// with zero bytes to a fixed length: the name "ABC" goes out as 3 characters and 28 zeros, 31 in
// all, which is 0x1F.
const SaveCase kSaves[] = {
    {"role_master", 0,
     [](TForm1& f) {
       f.Role_Master_RdClick(nullptr);
       // Twelve characters and the role byte make 13, the 0x0D in the frame.
       f.Role_Master_RmtBd_Ed->SetText("0123456789AB");
     },
     Bytes({0x01, 0x0D, 0x01}) + "0123456789AB", nullptr, "Role Setting Success"},
    {"role_master_11_chars", 0,
     [](TForm1& f) {
       f.Role_Master_Rd->SetChecked(true);
       // Eleven characters, one short of a full address.
       f.Role_Master_RmtBd_Ed->SetText("0123456789A");
     },
     "", "BD_Address Format Wrong!!", nullptr},
    {"role_slave_no_address_check", 0,
     [](TForm1& f) {
       f.Role_Slave_RdClick(nullptr);
       // With no remote address asked for, twelve zero bytes take its place and the length stays
       // 0x0D.
       f.Role_Slave_Dis_Chk->SetChecked(true);
     },
     Bytes({0x01, 0x0D, 0x02}) + Zeros(12), nullptr, "Role Setting Success"},
    {"role_slave_remote_short", 0,
     [](TForm1& f) {
       f.Role_Slave_RdClick(nullptr);
       f.Role_Slave_RmtBd_Chk->SetChecked(true);
       // The address counts only because Role_Slave_RmtBd_Chk is set; the row above saves without
       // one.
       f.Role_Slave_RmtBd_Ed->SetText("ABC");
     },
     "", "BD_Address Format Wrong!!", nullptr},
    {"role_slave_remote", 0,
     [](TForm1& f) {
       f.Role_Slave_RdClick(nullptr);
       f.Role_Slave_RmtBd_Chk->SetChecked(true);
       f.Role_Slave_RmtBd_Ed->SetText("AABBCCDDEEFF");
     },
     Bytes({0x01, 0x0D, 0x04}) + "AABBCCDDEEFF", nullptr, "Role Setting Success"},
    {"security_empty_pin", 1,
     [](TForm1& f) {
       f.Security_Chk->SetChecked(false);
       // An empty PIN is refused even with security switched off.
       f.Security_Pin_Ed->SetText("");
     },
     "", "Pin Code Format Wrong!!", nullptr},
    {"security_12", 1,
     [](TForm1& f) {
       f.Security_Chk->SetChecked(true);
       // Twelve characters fill the PIN field, so no zeros follow. The length 0x0E is 14: the
       // on/off byte, the PIN length and the 12 characters.
       f.Security_Pin_Ed->SetText("ABCDEFGHIJKL");
     },
     Bytes({0x04, 0x0E, 0x01, 0x0C}) + "ABCDEFGHIJKL", nullptr, "Secure Setting Success"},
    {"security_off", 1,
     [](TForm1& f) {
       f.Security_Chk->SetChecked(false);
       // These are four '0' characters, not zero bytes. The PIN length 0x04 in the frame separates
       // them from the 8 bytes of filling.
       f.Security_Pin_Ed->SetText("0000");
     },
     Bytes({0x04, 0x0E, 0x00, 0x04}) + "0000" + Zeros(8), nullptr, "Secure Setting Success"},
    {"uart_long_1200_two_even", 2,
     [](TForm1& f) {
       // Entry 0 goes out as code 0x0A, so the baud index must be translated, while stop bit 1 and
       // parity 2 are sent as their indexes.
       f.c_baudrate->SetItemIndex(0);
       f.c_stop->SetItemIndex(1);
       f.c_parity->SetItemIndex(2);
     },
     Bytes({0x0A, 0x03, 0x0A, 0x01, 0x02}), nullptr, "UART Setting Success"},
    {"uart_no_baud", 2,
     [](TForm1& f) {
       // Only one list is left unset in each of these three rows, so the refusal can name only
       // that one.
       f.c_baudrate->SetItemIndex(-1);
       f.c_stop->SetItemIndex(0);
       f.c_parity->SetItemIndex(0);
     },
     "", "Baud Rate Not Set!!", nullptr},
    {"uart_no_stop", 2,
     [](TForm1& f) {
       f.c_baudrate->SetItemIndex(7);
       f.c_stop->SetItemIndex(-1);
       f.c_parity->SetItemIndex(0);
     },
     "", "Stop Bit Not Set!!", nullptr},
    {"uart_no_parity", 2,
     [](TForm1& f) {
       f.c_baudrate->SetItemIndex(7);
       f.c_stop->SetItemIndex(0);
       f.c_parity->SetItemIndex(-1);
     },
     "", "Parity Bit Not Set!!", nullptr},
    {"name_31", 3, [](TForm1& f) { f.ch_name->SetText(std::string(31, 'n')); },
     Bytes({0x07, 0x1F}) + std::string(31, 'n'), nullptr, "Local Device Name Setting Success"},
    {"name_abc", 3, [](TForm1& f) { f.ch_name->SetText("ABC"); },
     Bytes({0x07, 0x1F}) + "ABC" + Zeros(28), nullptr, "Local Device Name Setting Success"},
    {"name_empty", 3, [](TForm1& f) { f.ch_name->SetText(""); }, "",
     "Local Device Name Format Wrong!!", nullptr},
    {"name_32", 3, [](TForm1& f) { f.ch_name->SetText(std::string(32, 'n')); }, "",
     "Local Device Name Format Wrong!!", nullptr},
    {"flow_on", 4, [](TForm1& f) { f.Hw_flow_Chk->SetChecked(true); }, Bytes({0x14, 0x01, 0x01}),
     nullptr,
     "Hardware Flow Control Setting Success!\nNOTE: Reboot is needed to take into effect!"},
    {"flow_off", 4, [](TForm1& f) { f.Hw_flow_Chk->SetChecked(false); }, Bytes({0x14, 0x01, 0x00}),
     nullptr,
     "Hardware Flow Control Setting Success!\nNOTE: Reboot is needed to take into effect!"},
};

class Save : public Connected, public ::testing::WithParamInterface<SaveCase> {};

INSTANTIATE_TEST_SUITE_P(EveryGroup, Save, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows a save through its two ends: a refusal stops before the confirmation, while accepted
// input leads to the confirmation, one write and the adapter's result. With no onBox set, it
// relies on the confirmation being answered Yes.
TEST_P(Save, ChecksConfirmsWritesAndAnnouncesTheResult) {
  const SaveCase& c = GetParam();
  // The group must be read before the input is made, or the answer would overwrite what the test
  // typed.
  Pick(c.index);
  vcl::Application->ClearMessageBoxesShown();
  c.input(*form);
  size_t before = WriteCount();
  form->Button5->Click();
  if (c.refusal) {
    // A single box means the input was checked before the user was asked to confirm.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.refusal);
    EXPECT_EQ(Boxes()[0].caption, "Error");
    EXPECT_EQ(Boxes()[0].flags, vcl::MB_OK);
    EXPECT_FALSE(Boxes()[0].owned) << "the system's box, no owner";
    EXPECT_EQ(WriteCount(), before);
    return;
  }
  ASSERT_GE(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Are you sure SAVE this setting?");
  EXPECT_EQ(Boxes()[0].caption, "Confirm Message");
  EXPECT_EQ(Boxes()[0].flags, vcl::MB_YESNO | vcl::MB_ICONINFORMATION);
  EXPECT_TRUE(Boxes()[0].owned);
  // No pumping is needed here: the frame is out by the time Click returns.
  ASSERT_EQ(WriteCount(), before + 1);
  EXPECT_EQ(LastWrite(), c.written);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; })) << "no result";
  EXPECT_EQ(Boxes()[1].text, c.result);
}

// A reply that comes while "Are you sure SAVE this setting?" is open fills
// the panel with the adapter's values; Yes must still send what the user
// was asked about.
struct ReplyDuringConfirmation {
  const char* name;
  int index;
  std::function<void(TForm1&)> input;
  // Differs from the input in the field showsAdapter looks at; otherwise the test could not tell
  // that it was taken in.
  std::string reply;                          // the adapter's, while the box is open
  std::function<bool(TForm1&)> showsAdapter;  // the reply was taken in
  std::string written;
  std::function<bool(TForm1&)> showsSaved;  // the panel shows what was saved
};

const ReplyDuringConfirmation kRepliesDuringConfirmation[] = {
    {"role", 0,
     [](TForm1& f) {
       f.Role_Master_RdClick(nullptr);
       f.Role_Master_RmtBd_Ed->SetText("0123456789AB");
     },
     Bytes({0x02, 0x0D, 0x02}) + Zeros(12), [](TForm1& f) { return f.Role_Slave_Rd->Checked(); },
     Bytes({0x01, 0x0D, 0x01}) + "0123456789AB",
     [](TForm1& f) {
       // The slave reply switches the role away, so restoring the master must bring back the radio
       // buttons and an enabled address field as well as the text.
       return f.Role_Master_Rd->Checked() && !f.Role_Slave_Rd->Checked() &&
              f.Role_Master_RmtBd_Ed->Enabled() &&
              f.Role_Master_RmtBd_Ed->Text() == "0123456789AB" && !f.Role_Slave_Dis_Chk->Checked();
     }},
    {"security", 1,
     [](TForm1& f) {
       // The adapter's reply to this group is not filled up: its length is 6, for on/off, PIN
       // length and "1234". The save with "4321" is filled to 14.
       f.Security_Chk->SetChecked(false);
       f.Security_Pin_Ed->SetText("4321");
     },
     Bytes({0x05, 0x06, 0x01, 0x04}) + "1234",
     [](TForm1& f) { return f.Security_Pin_Ed->Text() == "1234"; },
     Bytes({0x04, 0x0E, 0x00, 0x04}) + "4321" + Zeros(8),
     [](TForm1& f) { return !f.Security_Chk->Checked() && f.Security_Pin_Ed->Text() == "4321"; }},
    {"uart", 2,
     [](TForm1& f) {
       // Entry 3 goes out as code 1, and the reply's code 5 shows as 115200.
       f.c_baudrate->SetItemIndex(3);  // 9600
       f.c_stop->SetItemIndex(1);
       f.c_parity->SetItemIndex(2);
     },
     Bytes({0x0B, 0x03, 0x05, 0x00, 0x00}),
     [](TForm1& f) { return f.c_baudrate->Text() == "115200"; },
     Bytes({0x0A, 0x03, 0x01, 0x01, 0x02}),
     [](TForm1& f) {
       return f.c_baudrate->Text() == "9600" && f.c_stop->ItemIndex() == 1 &&
              f.c_parity->ItemIndex() == 2;
     }},
    {"name", 3, [](TForm1& f) { f.ch_name->SetText("Mine"); },
     Bytes({0x08, 0x1F}) + "Binvane-BT" + Zeros(21),
     [](TForm1& f) { return f.ch_name->Text() == "Binvane-BT"; },
     Bytes({0x07, 0x1F}) + "Mine" + Zeros(27),
     [](TForm1& f) { return f.ch_name->Text() == "Mine"; }},
    {"flow", 4, [](TForm1& f) { f.Hw_flow_Chk->SetChecked(true); }, Bytes({0x15, 0x02, 0x00, 0x00}),
     [](TForm1& f) { return !f.Hw_flow_Chk->Checked(); }, Bytes({0x14, 0x01, 0x01}),
     [](TForm1& f) { return f.Hw_flow_Chk->Checked(); }},
};

class SaveWhileReplying : public Connected,
                          public ::testing::WithParamInterface<ReplyDuringConfirmation> {};

INSTANTIATE_TEST_SUITE_P(EveryGroup, SaveWhileReplying,
                         ::testing::ValuesIn(kRepliesDuringConfirmation),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SaveWhileReplying, YesSendsWhatTheUserWasAskedAbout) {
  const ReplyDuringConfirmation& c = GetParam();
  Pick(c.index);
  c.input(*form);
  bool takenIn = false;
  // Runs inside Button5->Click(), while the confirmation is open, so the reply lands between the
  // question and the write.
  onBox = [&](const vcl::MessageBoxRequest& r) {
    if (r.text == "Are you sure SAVE this setting?") {
      Receive(c.reply);  // the box's own loop runs while it is open
      takenIn = c.showsAdapter(*form);
      return vcl::IDYES;
    }
    return vcl::IDOK;
  };
  size_t before = WriteCount();
  form->Button5->Click();
  // Without this check the test would pass even if the reply were lost and the panel had never
  // changed.
  EXPECT_TRUE(takenIn) << "the reply did not reach the panel";
  ASSERT_EQ(WriteCount(), before + 1);
  EXPECT_EQ(LastWrite(), c.written);
  // Checked before any pumping: the saved values must be back as soon as the save returns, not
  // only once the result is in.
  EXPECT_TRUE(c.showsSaved(*form)) << "the panel shows the reply, not what was saved";
  // The adapter's result: the panel still shows what it stored.
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }));
  EXPECT_EQ(Boxes()[1].caption, "Setting Success");
  EXPECT_TRUE(c.showsSaved(*form));
}

// The same reply after the save went out but before its result: it was asked
// before the save, so once the result says stored the panel shows the saved
// values again.
class SlowAdapter : public Connected,
                    public ::testing::WithParamInterface<ReplyDuringConfirmation> {
 protected:
  emulator::Quirks Quirks() override {
    emulator::Quirks q;
    // Slows the adapter so that the test can deliver its own reply after the write and before the
    // result. The waits in SetUp and Pick allow for the delay.
    q.slowMs = 100;
    return q;
  }
};

INSTANTIATE_TEST_SUITE_P(EveryGroup, SlowAdapter, ::testing::ValuesIn(kRepliesDuringConfirmation),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the reply comes after the write, so for a while the panel does show the adapter's values;
// the result has to bring the saved ones back.
TEST_P(SlowAdapter, ReplyBeforeTheResultDoesNotStandUnderSuccess) {
  const ReplyDuringConfirmation& c = GetParam();
  Pick(c.index);
  c.input(*form);
  bool savedAtResult = false;
  onBox = [&](const vcl::MessageBoxRequest& r) {
    // Sampled while the success box is opening, since a panel put right only after the box closed
    // would still have misled the user.
    if (r.caption == "Setting Success") savedAtResult = c.showsSaved(*form);
    // The low four bits of the flags hold the kind of buttons. With the Win32 values, MB_YESNO
    // with the information icon is 0x44, and the mask leaves 0x4.
    return (r.flags & 0xF) == vcl::MB_YESNO ? vcl::IDYES : vcl::IDOK;
  };
  vcl::Application->ClearMessageBoxesShown();
  form->Button5->Click();
  ASSERT_EQ(LastWrite(), c.written);
  Receive(c.reply);
  EXPECT_TRUE(c.showsAdapter(*form)) << "the reply did not reach the panel";
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; })) << "no result";
  EXPECT_EQ(Boxes()[1].caption, "Setting Success");
  EXPECT_TRUE(savedAtResult) << "a stale reply stood under the success box";
  EXPECT_TRUE(c.showsSaved(*form));
}

// Asked again after the result, the adapter's answer is shown as it comes.
TEST_F(Connected, AnswerAfterTheResultIsShown) {
  Pick(3);
  form->ch_name->SetText("Mine");
  form->Button5->Click();
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }));
  // "Other" and 26 zeros make the 31 bytes of a name. With the result already in, no save is
  // pending and the panel takes the reply.
  Receive(Bytes({0x08, 0x1F}) + "Other" + Zeros(26));
  EXPECT_EQ(form->ch_name->Text(), "Other");
}

TEST_F(Connected, AnsweringNoWritesNothing) {
  Pick(4);
  vcl::Application->ClearMessageBoxesShown();
  // Answers No to whatever opens; the count of one below shows that neither a result nor an error
  // followed.
  onBox = [](const vcl::MessageBoxRequest&) { return vcl::IDNO; };
  size_t before = WriteCount();
  form->Button5->Click();
  EXPECT_EQ(WriteCount(), before);
  EXPECT_EQ(Boxes().size(), 1u);
}

// Disconnecting hides the panel but keeps its text and the selected entry. After reconnecting the
// list is not clicked, as that would clear the name and read it again.
TEST_F(Connected, SaveAfterReconnectSendsTheSelectedGroupFromItsHiddenPanel) {
  Pick(3);
  form->ch_name->SetText("Hidden");
  form->DisconnectBtn->Click();
  EXPECT_FALSE(form->P_Change_L_Name->Visible());
  ASSERT_TRUE(Connect("COM3"));
  ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); }));
  EXPECT_TRUE(form->Button5->Enabled());
  EXPECT_EQ(form->ListBox2->ItemIndex(), 3);
  form->Button5->Click();
  EXPECT_EQ(LastWrite(), Bytes({0x07, 0x1F}) + "Hidden" + Zeros(25));
}

// The missing port is reported in place of the confirmation, so there is just one box.
TEST_F(BinvaneWindow, SaveWithoutAPortSaysSo) {
  form->ListBox2->UserClick(4);
  form->Button5->Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Please Connect COM Port First!!");
  EXPECT_EQ(Boxes()[0].caption, "Set Error");
  EXPECT_FALSE(Boxes()[0].owned);
}

class LegacyFirmware : public Connected {
 protected:
  emulator::Quirks Quirks() override {
    emulator::Quirks q;
    // Has to be set before SetUp connects, as the baud list is expected to fit this firmware once
    // the device information is in.
    q.firmwareVersion = 100;
    return q;
  }
};

// In this list the index is itself the code: 9600 is entry 1 and is sent as 1, whereas the other
// list has it at entry 3. Entry 0 is blank and counts as no choice.
TEST_F(LegacyFirmware, EmptyFirstBaudEntryIsRefusedAndIndexIsTheCode) {
  ASSERT_EQ(form->c_baudrate->Items().Count(), 10);
  Pick(2);
  EXPECT_EQ(form->c_baudrate->Text(), "115200");
  vcl::Application->ClearMessageBoxesShown();
  form->c_baudrate->SetItemIndex(0);
  form->Button5->Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Baud Rate Not Set!!");
  form->c_baudrate->SetItemIndex(1);  // 9600
  form->Button5->Click();
  // Stop bit and parity were not touched, so the two zeros are what the earlier read put in the
  // panel.
  EXPECT_EQ(LastWrite(), Bytes({0x0A, 0x03, 0x01, 0x00, 0x00}));
}

}  // namespace

namespace {

TEST_F(Connected, NoEntrySelectedHidesEveryPanelAndAsksNothing) {
  // Brings a panel up first, so that hiding every panel is a real change.
  Pick(2);
  size_t before = WriteCount();
  form->ListBox2->SetItemIndex(-1);
  // The handler is called directly, since there is no entry to click when the index is -1.
  form->ListBox2Click(form->ListBox2);
  for (vcl::TPanel* p : {form->P_Role, form->P_Secure, form->P_UART, form->P_Change_L_Name,
                         form->P_hw_flow, form->Panel1})
    EXPECT_FALSE(p->Visible()) << p->Name();
  EXPECT_EQ(WriteCount(), before);
  form->Button5->Click();  // nothing selected: nothing more happens
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(WriteCount(), before);
}

}  // namespace
}  // namespace binvane::testing
