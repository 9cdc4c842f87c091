// The reply dispatcher's effects on the panels, the status bar and its
// message boxes; short replies; the one-second drop on the virtual clock;
// feeding that never nests while a box is open.
#include <gtest/gtest.h>

#include "Binvane/ReplyReceiver.h"
#include "binvane_fixture.h"

namespace binvane::testing {
namespace {

using Dispatcher = BinvaneWindow;

// The length byte is fixed at 0x0D = 13: one role byte plus 12 address bytes. An address shorter
// than 12 must be padded by the caller, or the frame stays unfinished; a longer one spills into
// the next frame.
std::string Role(int role, const std::string& address) {
  return Bytes({0x02, 0x0D, role}) + address;
}

// Role 0x06 is binary 110: bit 0 clear means slave, bit 1 ticks Role_Slave_Dis_Chk and bit 2 ticks
// Role_Slave_RmtBd_Chk. The window is put on master first, so the reply itself has to switch it.
TEST_F(Dispatcher, SlaveRoleWithBothOptions) {
  form->Role_Master_RdClick(nullptr);
  form->SetStatusTip("Reading Role...");
  Receive(Role(0x06, "0123456789AB"));
  EXPECT_EQ(Panel(0), "");
  EXPECT_TRUE(form->Role_Slave_Rd->Checked());
  EXPECT_FALSE(form->Role_Master_Rd->Checked());
  EXPECT_TRUE(form->Role_Slave_Dis_Chk->Checked());
  EXPECT_TRUE(form->Role_Slave_RmtBd_Chk->Checked());
  EXPECT_TRUE(form->Role_Slave_RmtBd_Ed->Enabled());
  EXPECT_EQ(form->Role_Slave_RmtBd_Ed->Text(), "0123456789AB");
  EXPECT_FALSE(form->Role_Master_RmtBd_Ed->Enabled());
}

// Role 0x02 leaves bit 2 clear, so the remote box stays unticked and its edit disabled, yet the
// address is still written there. Six letters and six zeros make up the 12 bytes, and the text
// ends at the first zero.
TEST_F(Dispatcher, SlaveAddressIsFilledEvenWithoutRemoteSet) {
  form->Role_Slave_RdClick(nullptr);  // as picking "Role" does first
  Receive(Role(0x02, "AABBCC") + std::string(6, '\0'));
  EXPECT_TRUE(form->Role_Slave_Dis_Chk->Checked());
  EXPECT_FALSE(form->Role_Slave_RmtBd_Chk->Checked());
  EXPECT_FALSE(form->Role_Slave_RmtBd_Ed->Enabled());
  EXPECT_EQ(form->Role_Slave_RmtBd_Ed->Text(), "AABBCC");
}

// Role 0x07 sets all three bits. Bit 0 makes it a master, and then bits 1 and 2 must not tick the
// slave options; the address goes to the master's edit instead.
TEST_F(Dispatcher, MasterRoleIgnoresSlaveBits) {
  Receive(Role(0x07, "0123456789AB"));
  EXPECT_TRUE(form->Role_Master_Rd->Checked());
  EXPECT_FALSE(form->Role_Slave_Rd->Checked());
  EXPECT_FALSE(form->Role_Slave_Dis_Chk->Checked());
  EXPECT_FALSE(form->Role_Slave_RmtBd_Chk->Checked());
  EXPECT_FALSE(form->Role_Slave_Dis_Chk->Enabled());
  EXPECT_TRUE(form->Role_Master_RmtBd_Ed->Enabled());
  EXPECT_EQ(form->Role_Master_RmtBd_Ed->Text(), "0123456789AB");
}

// The payload is an on/off byte, the PIN's length and the PIN: 1 + 1 + 4 = 6 bytes here. The value
// 0x02 ticks the box, so the test is not for 1 alone. The shorter second PIN must replace the
// first one whole.
TEST_F(Dispatcher, SecurityReply) {
  Receive(Bytes({0x05, 0x06, 0x02, 0x04}) + "4321");
  EXPECT_TRUE(form->Security_Chk->Checked());
  EXPECT_EQ(form->Security_Pin_Ed->Text(), "4321");
  Receive(Bytes({0x05, 0x03, 0x00, 0x01}) + "9");
  EXPECT_FALSE(form->Security_Chk->Checked());
  EXPECT_EQ(form->Security_Pin_Ed->Text(), "9");
}

TEST_F(Dispatcher, SecurityPinNeverReadsBeyondTheFrame) {
  // A long name first leaves letters in the frame buffer.
  Receive(Bytes({0x08, 0x1F}) + std::string(31, 'Q'));
  // Trusting the stated 10 would append eight of the Qs left by the name reply. The frame's own
  // length, 4, leaves only two bytes for the PIN.
  Receive(Bytes({0x05, 0x04, 0x01, 0x0A}) + "12");  // says 10, carries 2
  EXPECT_EQ(form->Security_Pin_Ed->Text(), "12");
  // Here the frame really carries 20 (0x16 = 22 = 2 + 20), so the limit is the PIN's own maximum
  // of 12 characters.
  Receive(Bytes({0x05, 0x16, 0x01, 0x14}) + std::string(20, 'P'));  // says 20
  EXPECT_EQ(form->Security_Pin_Ed->Text(), std::string(12, 'P'));
}

// The name field is 31 bytes wide. Ten letters and 21 zeros end at the first zero; 31 letters have
// no zero at all, so the copy must stop at the field's end.
TEST_F(Dispatcher, LocalNameEndsAtZeroOrAfter31) {
  Receive(Bytes({0x08, 0x1F}) + "Binvane-BT" + std::string(21, '\0'));
  EXPECT_EQ(form->ch_name->Text(), "Binvane-BT");
  Receive(Bytes({0x08, 0x1F}) + std::string(31, 'n'));
  EXPECT_EQ(form->ch_name->Text(), std::string(31, 'n'));
}

// The payload is baud code, stop and parity, in that order. What a baud code selects depends on
// the list in force, which the device information in the middle of the test switches from legacy
// to long.
TEST_F(Dispatcher, UartReplyUnderBothLists) {
  // Legacy at start: code 0 selects the empty first entry.
  Receive(Bytes({0x0B, 0x03, 0x00, 0x01, 0x02}));
  EXPECT_EQ(form->c_baudrate->ItemIndex(), 0);
  EXPECT_EQ(form->c_stop->ItemIndex(), 1);
  EXPECT_EQ(form->c_parity->ItemIndex(), 2);
  Receive(Bytes({0xFF, 0x0E, 0x01, 0x2C}) + "0013EF002C3D");  // long list
  ASSERT_EQ(form->c_baudrate->Items().Count(), 12);
  // On the long list two codes, 0 and 12, stand for the same entry.
  for (int code : {0, 12}) {
    Receive(Bytes({0x0B, 0x03, code, 0x00, 0x00}));
    EXPECT_EQ(form->c_baudrate->Text(), "4800") << code;
  }
  Receive(Bytes({0x0B, 0x03, 0x05, 0x07, 0x09}));  // stop and parity out of range
  EXPECT_EQ(form->c_baudrate->Text(), "115200");
  // A value outside the list clears the selection instead of keeping the 0 set by the reply before
  // it.
  EXPECT_EQ(form->c_stop->ItemIndex(), -1);
  EXPECT_EQ(form->c_parity->ItemIndex(), -1);
}

// The frame is a std::string because replies contain zero bytes, at which a C string would end.
struct ResultCase {
  std::string frame;
  const char* text;
  const char* caption;
};

// Every case gets its own SetUp, hence a new window and an empty record of boxes.
class Results : public BinvaneWindow, public ::testing::WithParamInterface<ResultCase> {};

// A result byte of 0 means success; 0x01, 0x07 and 0xFF are all failures. Opcode 0x16 is also
// tried with the wrong length: two bytes fail although the first is 0, and so does an empty
// payload.
INSTANTIATE_TEST_SUITE_P(
    Each, Results,
    ::testing::Values(
        ResultCase{Bytes({0x03, 0x01, 0x00}), "Role Setting Success", "Setting Success"},
        ResultCase{Bytes({0x03, 0x01, 0x01}), "Role Setting Failed", "Setting Failed"},
        ResultCase{Bytes({0x06, 0x01, 0x00}), "Secure Setting Success", "Setting Success"},
        ResultCase{Bytes({0x06, 0x01, 0x07}), "Secure Setting Failed", "Setting Failed"},
        ResultCase{Bytes({0x09, 0x01, 0x00}), "Local Device Name Setting Success",
                   "Setting Success"},
        ResultCase{Bytes({0x09, 0x01, 0x01}), "Local Device Name Setting Failed", "Setting Failed"},
        ResultCase{Bytes({0x0C, 0x01, 0x00}), "UART Setting Success", "Setting Success"},
        ResultCase{Bytes({0x0C, 0x01, 0xFF}), "UART Setting Failed", "Setting Failed"},
        ResultCase{Bytes({0x16, 0x01, 0x00}),
                   "Hardware Flow Control Setting Success!\nNOTE: Reboot is needed to take into "
                   "effect!",
                   "Setting Success"},
        ResultCase{Bytes({0x16, 0x01, 0x01}), "Hardware Flow Control Setting Failed",
                   "Setting Failed"},
        ResultCase{Bytes({0x16, 0x02, 0x00, 0x00}), "Hardware Flow Control Setting Failed",
                   "Setting Failed"},
        ResultCase{Bytes({0x16, 0x00}), "Hardware Flow Control Setting Failed", "Setting Failed"}));

TEST_P(Results, AnnouncedInAModalBoxWithOkAndNoIcon) {
  form->SetStatusTip("something");
  Receive(GetParam().frame);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, GetParam().text);
  EXPECT_EQ(Boxes()[0].caption, GetParam().caption);
  EXPECT_EQ(Boxes()[0].flags, vcl::MB_OK);
  EXPECT_TRUE(Boxes()[0].owned);
  EXPECT_EQ(Panel(0), "");
}

// A result reply without its result byte: nothing says the setting was
// stored, so the group's failure box, also when the frame buffer's first
// byte still holds the 0 of an earlier reply.
TEST_F(Dispatcher, ResultWithoutItsByteIsAFailure) {
  const std::pair<uint8_t, const char*> kResults[] = {
      {0x03, "Role Setting Failed"},
      {0x06, "Secure Setting Failed"},
      {0x09, "Local Device Name Setting Failed"},
      {0x0C, "UART Setting Failed"},
      {0x16, "Hardware Flow Control Setting Failed"}};
  for (const auto& [opcode, text] : kResults) {
    Receive(Bytes({0x0C, 0x01, 0x00}));  // a success leaves 0 in the buffer
    // The priming reply showed a success box of its own; clearing it lets the count below stand
    // for the empty reply alone.
    vcl::Application->ClearMessageBoxesShown();
    form->SetStatusTip("Saving...");
    // With length 0 the frame is complete at its length byte, so it is dispatched at once and no
    // timer has to run out.
    Receive(Bytes({opcode, 0x00}));
    EXPECT_EQ(Panel(0), "");
    ASSERT_EQ(Boxes().size(), 1u) << static_cast<int>(opcode);
    EXPECT_EQ(Boxes()[0].text, text);
    EXPECT_EQ(Boxes()[0].caption, "Setting Failed");
    EXPECT_EQ(Boxes()[0].flags, vcl::MB_OK);
  }
}

// The first byte is the stored setting and the second tells whether it is in effect: 0 shows the
// note, 1 empties it.
TEST_F(Dispatcher, FlowControlReplies) {
  Receive(Bytes({0x15, 0x02, 0x01, 0x00}));
  EXPECT_TRUE(form->Hw_flow_Chk->Checked());
  EXPECT_EQ(form->Hint_Hw_flow->Caption(), "NOTE: Your setting is not in effect now!");
  Receive(Bytes({0x15, 0x02, 0x01, 0x01}));
  EXPECT_TRUE(form->Hw_flow_Chk->Checked());
  EXPECT_EQ(form->Hint_Hw_flow->Caption(), "");
  form->SetStatusTip("Reading Harware Flow Control Setting...");
  // Its one byte is 0, which would untick the box if it were acted on.
  Receive(Bytes({0x15, 0x01, 0x00}));  // too short: only the tip goes
  EXPECT_TRUE(form->Hw_flow_Chk->Checked());
  EXPECT_EQ(Panel(0), "");
}

// Length 0x0E = 14 is two version bytes and 12 MAC characters. Version 0x0064 = 100 is shown as
// V1.00 and selects the legacy list of 10 entries.
TEST_F(Dispatcher, DeviceInformationFillsTheStatusBarAndChoosesTheList) {
  Receive(Bytes({0xFF, 0x0E, 0x00, 0x64}) + "0013EF002C3D");
  EXPECT_EQ(Panel(1), "MAC: 0013EF002C3D");
  EXPECT_EQ(Panel(2), "Firmware V1.00(0)");
  EXPECT_EQ(form->LegacyBaudListValue(), 1);
  EXPECT_EQ(form->FirmwareTypeValue(), 0);
  EXPECT_EQ(form->c_baudrate->Items().Count(), 10);
  EXPECT_EQ(form->c_baudrate->ItemIndex(), -1);

  // A selection is made first, so the -1 below shows that refilling the list drops it.
  form->c_baudrate->SetItemIndex(3);
  // Length 0x14 = 20 leaves six bytes after the MAC, and that text is shown in place of the
  // version number. The low version byte is 0x64 as before, but with 0x10 above it the type
  // becomes 1 and the long list is chosen.
  Receive(Bytes({0xFF, 0x14, 0x10, 0x64}) + "AABBCCDDEEFF" + "BV-2.1");
  EXPECT_EQ(Panel(2), "Firmware: BV-2.1");
  EXPECT_EQ(form->FirmwareTypeValue(), 1);
  EXPECT_EQ(form->LegacyBaudListValue(), 0);
  EXPECT_EQ(form->c_baudrate->Items().Count(), 12);
  EXPECT_EQ(form->c_baudrate->ItemIndex(), -1);
  EXPECT_EQ(form->c_baudrate->Text(), "");
}

// The length byte is 14 + 200 = 214, above 127, so it must be handled as unsigned: as a signed
// char it would be -42.
TEST_F(Dispatcher, LongFirmwareTextIsShownWhole) {
  std::string text(200, 'v');
  Receive(Bytes({0xFF, 14 + 200, 0x01, 0x2C}) + "0013EF002C3D" + text);
  EXPECT_EQ(Panel(2), "Firmware: " + text);
}

TEST_F(Dispatcher, RepliesShorterThanTheirLayoutOnlyEmptyTheTip) {
  // Fill the buffer with a full role reply, then send short ones that would
  // otherwise be read from its leftovers.
  Receive(Role(0x01, "0123456789AB"));
  // The full reply chose master. Back on slave, a one-byte role reply of 0x01 that was acted on
  // would show as a switch to master.
  form->Role_Slave_RdClick(nullptr);
  form->c_baudrate->SetItemIndex(-1);
  // Each frame is complete by its own length byte, so it is dispatched, but too short for its
  // layout: role 1 of 13, security 1 of the 2 before the PIN, name 5 of 31, UART 2 of 3, device
  // information 13 of 14.
  const std::string shortOnes[] = {Bytes({0x02, 0x01, 0x01}), Bytes({0x05, 0x01, 0x01}),
                                   Bytes({0x08, 0x05}) + "short", Bytes({0x0B, 0x02, 0x05, 0x00}),
                                   Bytes({0xFF, 0x0D}) + std::string(13, 'A')};
  for (const std::string& frame : shortOnes) {
    form->SetStatusTip("Reading...");
    Receive(frame);
    EXPECT_EQ(Panel(0), "") << static_cast<int>(frame[0]);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(form->Role_Slave_Rd->Checked()) << "a 1-byte role reply was acted on";
  EXPECT_EQ(form->Role_Master_RmtBd_Ed->Text(), "");
  EXPECT_EQ(form->ch_name->Text(), "");
  EXPECT_EQ(form->c_baudrate->ItemIndex(), -1);
  EXPECT_EQ(Panel(1), "");
}

TEST_F(Dispatcher, UnknownOpcodesOnlyEmptyTheTip) {
  form->SetStatusTip("Reading UART...");
  Receive(Bytes({0x00, 0x00}));
  EXPECT_EQ(Panel(0), "");
  form->SetStatusTip("Reading UART...");
  // The two payload bytes belong to the unknown frame and have to be consumed with it; read as a
  // new frame, 05 05 would announce a security reply of five bytes.
  Receive(Bytes({0x01, 0x02, 0x05, 0x05}));
  EXPECT_EQ(Panel(0), "");
  EXPECT_TRUE(Boxes().empty());
}

// The opcode arrives at 0 ms and the next block at 600; at 999 the timer still runs and at 1000 it
// drops the frame. Restarted by the second block, it would have run until 1600.
TEST_F(Dispatcher, UnfinishedFrameIsDroppedOneSecondAfterItsOpcode) {
  form->c_baudrate->SetItemIndex(-1);
  form->SetStatusTip("Reading UART...");
  Receive(Bytes({0x0B}));
  vcl::Application->scheduler().Advance(600);
  Receive(Bytes({0x03, 0x05}));  // a later block does not restart the second
  vcl::Application->scheduler().Advance(399);
  EXPECT_TRUE(form->TimerReadUart->Enabled());
  vcl::Application->scheduler().Advance(1);
  EXPECT_FALSE(form->TimerReadUart->Enabled());
  EXPECT_EQ(Panel(0), "Reading UART...") << "a dropped frame shows nothing";
  // What comes next starts a new frame.
  Receive(Bytes({0x0C, 0x01, 0x00}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "UART Setting Success");
  // Had the old frame survived with its 05, the new bytes 0C 01 would have completed it and set
  // the baud box.
  EXPECT_EQ(form->c_baudrate->ItemIndex(), -1);
}

TEST_F(Dispatcher, FrameCompletedJustInTimeIsDispatched) {
  Receive(Bytes({0x0B, 0x03}));
  vcl::Application->scheduler().Advance(999);
  Receive(Bytes({0x01, 0x00, 0x00}));
  EXPECT_FALSE(form->TimerReadUart->Enabled());
  EXPECT_EQ(form->c_baudrate->ItemIndex(), 1);
  // Far beyond the deadline nothing may fire any more: completing the frame has to stop its timer.
  vcl::Application->scheduler().Advance(5000);
  EXPECT_EQ(form->c_baudrate->ItemIndex(), 1);
}

TEST_F(Dispatcher, BlockArrivingWhileAResultBoxIsOpenIsFedAfterItCloses) {
  std::vector<std::string> seenInsideBox;
  // The UART failure inside the block opens a second box, which calls this hook again. Without the
  // flag each box would send the block once more, without end.
  bool first = true;
  onBox = [&](const vcl::MessageBoxRequest& r) {
    if (first) {
      first = false;
      // While the box is open the GUI thread pumps: a block arrives.
      Receive(Bytes({0x0C, 0x01, 0x01}) + Bytes({0x08, 0x1F}) + std::string(31, 'N'));
      // The open box is already on record here, so exactly one text is expected; a second would
      // mean the block was dispatched inside the first.
      for (const auto& b : Boxes()) seenInsideBox.push_back(b.text);
      EXPECT_EQ(form->ch_name->Text(), "") << "fed while the box was open";
    }
    (void)r;
    return vcl::IDOK;
  };
  Receive(Bytes({0x03, 0x01, 0x00}));
  EXPECT_EQ(seenInsideBox, std::vector<std::string>{"Role Setting Success"});
  // Both frames of the block are handled before the outer Receive returns, in their order of
  // arrival: the UART box, then the name.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text, "UART Setting Failed");
  EXPECT_EQ(form->ch_name->Text(), std::string(31, 'N'));
}

TEST_F(Dispatcher, BlocksOfAClosedPortAreDropped) {
  // Receive would pump at once, so the block is handed over directly and stays waiting until after
  // the Reset. The size is given as 3 because the last byte is a zero. Fed after all, the block
  // would show "Role Setting Success".
  ReceiveBytes(reinterpret_cast<const uint8_t*>("\x03\x01\x00"), 3, form);
  form->Receiving().Reset();  // what DisconnectBtnClick does after Close
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace binvane::testing
