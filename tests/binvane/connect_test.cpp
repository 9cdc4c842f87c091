// Connecting and disconnecting: the port name and line, the registry memory,
// the device-information request, the failures, and a reader that never
// waits for the GUI thread.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <filesystem>
#include <future>

#include "binvane_fixture.h"
#include "support/fault_os.h"
#include "support/pty_fixture.h"

namespace binvane::testing {
namespace {

using namespace std::chrono_literals;

using Connecting = BinvaneWindow;

void ExpectConnected(TForm1& f, bool connected) {
  EXPECT_EQ(f.ConnectBtn->Enabled(), !connected);
  EXPECT_EQ(f.rdCOM->Enabled(), !connected);
  EXPECT_EQ(f.Com_Baud->Enabled(), !connected);
  EXPECT_EQ(f.DisconnectBtn->Enabled(), connected);
}

TEST_F(Connecting, OpensTheLineAsksWhoItIsAndShowsIt) {
  auto adapter = Adapter("COM3");
  ASSERT_TRUE(Connect("COM3", "115200"));
  ExpectConnected(*form, true);
  EXPECT_EQ(Panel(0), "Com Port Opened!");
  EXPECT_EQ(adapter->Writes(), (std::vector<std::string>{Bytes({0xFF, 0x00})}));
  ASSERT_FALSE(adapter->Configurations().empty());
  comm::LineSettings line = adapter->Configurations().back();
  EXPECT_EQ(line.baudRate, 115200);
  EXPECT_EQ(line.dataBits, 8);
  EXPECT_EQ(line.parity, comm::Parity::None);
  EXPECT_EQ(line.stopBits, comm::StopBits::One);
  EXPECT_TRUE(line.rtsCts);
  EXPECT_EQ(adapter->DtrChanges(), std::vector<bool>{true});

  ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); }));
  EXPECT_EQ(Panel(1), "MAC: 0013EF002C3D");
  EXPECT_EQ(Panel(2), "Firmware V3.00(0)");
  EXPECT_EQ(Panel(0), "");
  EXPECT_EQ(form->c_baudrate->Items().Count(), 12);

  form->ListBox2->UserClick(1);
  form->DisconnectBtn->Click();
  ExpectConnected(*form, false);
  EXPECT_EQ(Panel(0), "Com Port Closed!");
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(Panel(2), "");
  EXPECT_EQ(form->LegacyBaudListValue(), 1);
  EXPECT_EQ(form->c_baudrate->Items().Count(), 10) << "the box follows LegacyBaudList";
  EXPECT_TRUE(form->Panel1->Visible());
  EXPECT_FALSE(form->P_Secure->Visible());
  EXPECT_EQ(form->ListBox2->ItemIndex(), 1);
  EXPECT_TRUE(form->Button5->Enabled());
  EXPECT_FALSE(adapter->IsOpen());
  EXPECT_EQ(adapter->DtrChanges(), (std::vector<bool>{true, false})) << "lowered once";
}

TEST_F(Connecting, PortNamesAreFormedFromThePortNumber) {
  Adapter("COM12");
  ASSERT_TRUE(Connect("com12"));
  EXPECT_EQ(form->LoadReg(), "\\\\.\\COM12");
  form->DisconnectBtn->Click();
  // Typed with its own prefix: opened and remembered as typed.
  ASSERT_TRUE(Connect("\\\\.\\COM12"));
  EXPECT_EQ(form->LoadReg(), "\\\\.\\COM12");
}

TEST_F(Connecting, TypedBaudRateGoesToTheLineUnchanged) {
  auto adapter = Adapter("COM3");
  ASSERT_TRUE(Connect("COM3", "300"));
  EXPECT_EQ(adapter->Configurations().front().baudRate, 300);
  EXPECT_EQ(form->LoadRegBaud(), "300");
}

TEST_F(Connecting, FailedOpenShowsTheBoxAndDropsTheObject) {
  // The fixed text stays; the line below it says why.
  struct Case {
    const char* name;
    std::string why;
  } cases[] = {
      {"COM0", "\"COM0\": no such port"},
      {"COM", "\"COM\": no such port"},
      {"COMX", "\"COMX\": no such port"},
      {"COM44", "COM44: no such port; this system has "},
  };
  for (const auto& [name, why] : cases) {
    vcl::Application->ClearMessageBoxesShown();
    EXPECT_FALSE(Connect(name)) << name;
    EXPECT_EQ(SerialPort, nullptr);
    EXPECT_EQ(Panel(0), "Open COM Port Failed!");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Open COM Port Failed");
    EXPECT_EQ(Boxes()[0].caption, "Comm Error");
    EXPECT_EQ(Boxes()[0].flags, vcl::MB_OK | vcl::MB_ICONERROR);
    EXPECT_EQ(Boxes()[0].detail.substr(0, why.size()), why) << Boxes()[0].detail;
    ExpectConnected(*form, false);
  }
  EXPECT_EQ(form->LoadReg(), "") << "only a successful open is remembered";
}

TEST_F(Connecting, DisconnectKeepsTheObjectForTheNextConnect) {
  Adapter("COM3");
  ASSERT_TRUE(Connect("COM3"));
  SerialCom* first = SerialPort;
  form->DisconnectBtn->Click();
  EXPECT_EQ(SerialPort, first);
  ASSERT_TRUE(Connect("COM3"));
  EXPECT_EQ(SerialPort, first);
}

TEST_F(Connecting, BaudTextThatIsNoNumberStopsInTheExceptionBox) {
  Adapter("COM3");
  EXPECT_FALSE(Connect("COM3", "fast"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "'fast' is not a valid integer value.");
  EXPECT_EQ(Panel(0), "Opening Com Port...");
  ASSERT_NE(SerialPort, nullptr);
  EXPECT_FALSE(SerialPort->IsOpen());
  ExpectConnected(*form, false);
}

TEST_F(Connecting, RegistryFailureIsShownButTheAdapterIsStillAsked) {
  auto adapter = Adapter("COM3");
  // The hive cannot be replaced: its name is taken by a folder.
  std::filesystem::create_directories(ConfigDir() + "/HKCU.reg");
  ASSERT_TRUE(Connect("COM3"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Failed to set data for 'COM Last Opened'");
  EXPECT_EQ(Boxes()[0].flags, vcl::MB_OK | vcl::MB_ICONERROR);
  ExpectConnected(*form, true);
  EXPECT_EQ(adapter->Writes(), (std::vector<std::string>{Bytes({0xFF, 0x00})}));
  ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); })) << "never identified";
}

// Two adapters one after the other: the first's reply is cut short by the
// disconnect; the second's device information must not be swallowed by it.
TEST_F(Connecting, ConnectStartsAFreshReassembler) {
  Adapter("COM3");
  emulator::Quirks legacy;
  legacy.firmwareVersion = 100;
  auto second = Adapter("COM5", legacy);
  second->as<emulator::Gen2Adapter>().settings().mac = "00A0B0C0D0E0";
  ASSERT_TRUE(Connect("COM3"));
  ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); }));
  Receive(Bytes({0x08, 0x1F}) + "Binv");  // a name reply, cut short
  EXPECT_TRUE(form->TimerReadUart->Enabled());
  form->DisconnectBtn->Click();

  ASSERT_TRUE(Connect("COM5"));
  EXPECT_FALSE(form->TimerReadUart->Enabled()) << "the half frame is still under way";
  ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); })) << "device information swallowed";
  EXPECT_EQ(Panel(1), "MAC: 00A0B0C0D0E0");
  EXPECT_EQ(Panel(2), "Firmware V1.00(0)");
  EXPECT_EQ(form->c_baudrate->Items().Count(), 10);
  EXPECT_EQ(form->ch_name->Text(), "") << "the cut name was completed from the new adapter";
}

// After a disconnect the box shows the legacy list that LegacyBaudList
// stands for; an adapter that never says who it is is read and set by it.
TEST_F(Connecting, BaudBoxAndBaudCodesFollowOneList) {
  Adapter("COM3");
  emulator::Quirks silent;
  silent.silent = true;
  auto mute = Adapter("COM5", silent);
  ASSERT_TRUE(Connect("COM3"));
  ASSERT_TRUE(PumpUntil([&] { return form->c_baudrate->Items().Count() == 12; }));
  form->DisconnectBtn->Click();
  EXPECT_EQ(form->LegacyBaudListValue(), 1);
  ASSERT_EQ(form->c_baudrate->Items().Count(), 10);
  EXPECT_EQ(form->c_baudrate->Items()[0], "");
  EXPECT_EQ(form->c_baudrate->ItemIndex(), -1);

  ASSERT_TRUE(Connect("COM5"));
  form->ListBox2->UserClick(2);
  Receive(Bytes({0x0B, 0x03, 0x05, 0x00, 0x00}));  // what the adapter holds: 115200
  EXPECT_EQ(form->c_baudrate->Text(), "115200");
  int fastest = form->c_baudrate->Items().IndexOf("1382400");
  ASSERT_GE(fastest, 0);
  form->c_baudrate->SetItemIndex(fastest);
  form->Button5->Click();
  ASSERT_FALSE(mute->Writes().empty());
  EXPECT_EQ(mute->Writes().back(), Bytes({0x0A, 0x03, 0x09, 0x00, 0x00})) << "code 9 is 1382400";
}

class OnPty : public BinvaneWindow {
 protected:
  void SetUp() override {
    BinvaneWindow::SetUp();
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    std::filesystem::create_symlink(pty.slavePath(), ConfigDir() + "/ports/COM7");
  }
  comm::testing::Pty pty;
};

// A write that fails on a device that is still there (a gone one is
// gone_test's).
TEST_F(OnPty, FailedDeviceInformationWriteIsReported) {
  comm::testing::FaultOs os;
  comm::ScopedOs scoped(os);
  os.Fail(comm::testing::Call::Write, EINVAL);
  ASSERT_TRUE(Connect("COM7"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Failed To Write COM Port!!!");
  EXPECT_EQ(Boxes()[0].caption, "Error");
  EXPECT_EQ(Boxes()[0].flags, vcl::MB_OK | vcl::MB_ICONERROR);
  ExpectConnected(*form, true);
  os.Heal();
  form->DisconnectBtn->Click();
}

TEST_F(OnPty, ReaderNeverWaitsForTheGuiThread) {
  int probe = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  ASSERT_TRUE(Connect("COM7"));
  EXPECT_EQ(pty.Receive(2), Bytes({0xFF, 0x00}));
  // Many replies while the GUI thread does not run at all.
  std::string burst;
  for (int i = 0; i < 400; ++i) burst += Bytes({0x0C, 0x01, 0x00});
  ASSERT_TRUE(pty.Send(burst));
  // The pty hands the bytes over asynchronously: first see some posted,
  // then the line's queue drained, all without the GUI thread.
  for (int i = 0; i < 400 && !vcl::Application->scheduler().HasPosted(); ++i)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(vcl::Application->scheduler().HasPosted());
  int waiting = 1;
  for (int i = 0; i < 400 && waiting > 0; ++i) {
    std::this_thread::sleep_for(5ms);
    ioctl(probe, FIONREAD, &waiting);
  }
  EXPECT_EQ(waiting, 0) << "the reader stopped reading";
  auto closing = std::async(std::launch::async, [&] { SerialPort->Close(); });
  ASSERT_EQ(closing.wait_for(5s), std::future_status::ready) << "Close waits on the reader";
  form->DisconnectBtn->Click();
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Boxes().empty()) << "blocks of a closed port were fed";
  EXPECT_EQ(Panel(0), "Com Port Closed!");
  close(probe);
}

// The GUI thread sleeps while the port is idle: no timer runs to look for
// blocks. A reply the reader reads is posted to it, and one turn of the
// message loop, with no time passing, hands it to its handler.
TEST_F(OnPty, IdlePortRunsNoTimerAndARepliesBlockIsPostedToTheGuiThread) {
  ASSERT_TRUE(Connect("COM7"));
  EXPECT_EQ(pty.Receive(2), Bytes({0xFF, 0x00}));
  vcl::Scheduler& scheduler = vcl::Application->scheduler();
  vcl::Application->ProcessMessages();
  EXPECT_FALSE(scheduler.NextDue().has_value()) << "a timer runs on an idle port";
  ASSERT_FALSE(form->Hw_flow_Chk->Checked());

  ASSERT_TRUE(pty.Send(Bytes({0x15, 0x02, 0x01, 0x00})));
  for (int i = 0; i < 1000 && !scheduler.HasPosted(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(scheduler.HasPosted()) << "the reader posted nothing";
  EXPECT_FALSE(scheduler.NextDue().has_value()) << "the hand-over needs a timer";
  const std::int64_t before = clock_.NowMs();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(clock_.NowMs(), before);
  EXPECT_TRUE(form->Hw_flow_Chk->Checked()) << "the posted block did not reach the handler";
  EXPECT_FALSE(scheduler.NextDue().has_value()) << "a timer left running after the reply";
  form->DisconnectBtn->Click();
}

}  // namespace
}  // namespace binvane::testing
