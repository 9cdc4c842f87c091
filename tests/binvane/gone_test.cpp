// The adapter goes away while its port is open: whether the reader finds it
// idle, a request finds it, or a save does (before the confirmation or while
// it is open), the window tells it once in the "Comm Error" box with the
// reason, is disconnected as Disconnect leaves it, and connects again once
// the adapter is back. A write that fails on a device still there keeps its
// own box.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "binvane_fixture.h"
#include "support/fault_os.h"
#include "support/pty_fixture.h"

namespace binvane::testing {
namespace {

class Gone : public BinvaneWindow {
 protected:
  void SetUp() override {
    BinvaneWindow::SetUp();
    adapter = Adapter("COM3");
    ASSERT_TRUE(Connect("COM3"));
    ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); })) << "no device information";
    vcl::Application->ClearMessageBoxesShown();
  }

  // The boxes shown, but for a save's confirmation.
  std::vector<vcl::MessageBoxRequest> PortBoxes() const {
    std::vector<vcl::MessageBoxRequest> boxes;
    for (const vcl::MessageBoxRequest& r : Boxes())
      if (r.text != "Are you sure SAVE this setting?") boxes.push_back(r);
    return boxes;
  }

  // One box, the lost port's, and the window as Disconnect leaves it.
  void ExpectToldOnceAndDisconnected() {
    // Whatever the reader posted meanwhile has run.
    for (int i = 0; i < 20; ++i) {
      vcl::Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::vector<vcl::MessageBoxRequest> boxes = PortBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const vcl::MessageBoxRequest& box = boxes[0];
    EXPECT_EQ(box.text, "COM Port Lost");
    EXPECT_EQ(box.caption, "Comm Error");
    EXPECT_EQ(box.flags, vcl::MB_OK | vcl::MB_ICONERROR);
    EXPECT_NE(box.detail.find("went away"), std::string::npos) << box.detail;
    ASSERT_NE(SerialPort, nullptr) << "the object stays, as after Disconnect";
    EXPECT_FALSE(SerialPort->IsOpen());
    EXPECT_TRUE(form->ConnectBtn->Enabled());
    EXPECT_TRUE(form->rdCOM->Enabled());
    EXPECT_TRUE(form->Com_Baud->Enabled());
    EXPECT_FALSE(form->DisconnectBtn->Enabled());
    EXPECT_EQ(Panel(0), "Com Port Closed!");
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(Panel(2), "");
    EXPECT_TRUE(form->Panel1->Visible());
  }

  // The adapter back: Connect opens it and asks who it is.
  void ExpectReconnect() {
    adapter->Plug();
    const size_t before = adapter->Writes().size();
    ASSERT_TRUE(Connect("COM3"));
    ASSERT_TRUE(PumpUntil([&] { return !Panel(1).empty(); })) << "no device information";
    EXPECT_EQ(adapter->Writes().size(), before + 1);
    EXPECT_EQ(adapter->Writes().back(), Bytes({0xFF, 0x00}));
    EXPECT_EQ(PortBoxes().size(), 1u) << PortBoxes().back().text;
  }

  std::shared_ptr<emulator::InProcessAdapter> adapter;
};

TEST_F(Gone, TheReaderFindsItIdle) {
  adapter->Unplug();
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); })) << "nothing told";
  ExpectToldOnceAndDisconnected();
  ExpectReconnect();
}

TEST_F(Gone, ARequestFindsIt) {
  adapter->Unplug();
  form->ListBox2->UserClick(2);  // before the reader's word is taken in
  ExpectToldOnceAndDisconnected();
  EXPECT_TRUE(form->Button5->Enabled());
  ExpectReconnect();
}

// Pulled while the confirmation is open: told once it is answered, Yes or
// No, and nothing is sent. Pulled before the click: the save's write finds it.
struct SaveCase {
  const char* name;
  bool duringTheBox;
  int answer;
};

class GoneOnSave : public Gone, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(GoneOnSave, IsToldOnce) {
  form->ListBox2->UserClick(4);
  ASSERT_TRUE(PumpUntil([&] { return Panel(0).empty(); }));
  const size_t before = adapter->Writes().size();
  if (!GetParam().duringTheBox) adapter->Unplug();
  onBox = [&](const vcl::MessageBoxRequest& r) {
    if (r.text != "Are you sure SAVE this setting?") return vcl::IDOK;
    if (GetParam().duringTheBox) {
      adapter->Unplug();
      // The reader finds it now; the window tells it once the box is answered.
      EXPECT_TRUE(PumpUntil([&] { return SerialPort->Gone(); }));
      for (int i = 0; i < 20; ++i) {
        vcl::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      EXPECT_TRUE(PortBoxes().empty()) << "told over the confirmation";
    }
    return GetParam().answer;
  };
  form->Button5->Click();
  onBox = nullptr;
  ExpectToldOnceAndDisconnected();
  EXPECT_EQ(adapter->Writes().size(), before) << "nothing reached the adapter";
  ExpectReconnect();
}

INSTANTIATE_TEST_SUITE_P(Cases, GoneOnSave,
                         ::testing::Values(SaveCase{"BeforeTheClick", false, vcl::IDYES},
                                           SaveCase{"WhileTheConfirmationIsOpen", true, vcl::IDYES},
                                           SaveCase{"WhileTheConfirmationIsOpenAndNo", true,
                                                    vcl::IDNO}),
                         [](const auto& info) { return info.param.name; });

// A write that fails while the device is still there: its own box, still
// connected. EIO is how a tty says its device went away: that is lost.
class WriteFails : public BinvaneWindow {
 protected:
  void SetUp() override {
    BinvaneWindow::SetUp();
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    std::filesystem::create_symlink(pty.slavePath(), ConfigDir() + "/ports/COM7");
  }
  comm::testing::Pty pty;
};

TEST_F(WriteFails, OnADeviceStillThereKeepsItsBoxAndTheConnection) {
  ASSERT_TRUE(Connect("COM7"));
  ASSERT_EQ(pty.Receive(2), Bytes({0xFF, 0x00}));
  form->ListBox2->UserClick(4);
  comm::testing::FaultOs os;
  comm::ScopedOs scoped(os);
  os.Fail(comm::testing::Call::Write, EINVAL);
  form->Button5->Click();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text, "Fail To Setting!!!");
  EXPECT_FALSE(Boxes()[1].detail.empty());
  EXPECT_TRUE(SerialPort->IsOpen());
  EXPECT_TRUE(form->DisconnectBtn->Enabled());
  form->ListBox2->UserClick(4);  // its query
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[2].text, "Failed To Write COM Port!!!");
  EXPECT_TRUE(SerialPort->IsOpen());

  os.Fail(comm::testing::Call::Write, EIO);
  form->Button5->Click();
  ASSERT_EQ(Boxes().size(), 5u);
  EXPECT_EQ(Boxes()[4].text, "COM Port Lost");
  EXPECT_FALSE(SerialPort->IsOpen());
}

// The transport on its own: a hung-up pty is told to OnGone once per Open,
// from the reader, however long the reader goes on finding it gone.
TEST(SerialComGone, TellsOncePerOpen) {
  std::atomic<int> told{0};
  SerialCom com([](const uint8_t*, uint32_t, void*) {}, &told,
                [](void* owner) { ++*static_cast<std::atomic<int>*>(owner); });
  for (int open = 1; open <= 2; ++open) {
    comm::testing::Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(told.load(), open - 1) << "told before it went";
    pty.CloseMaster();
    for (int i = 0; i < 1000 && told.load() < open; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(told.load(), open);
    EXPECT_TRUE(com.Gone());
    com.Close();
    EXPECT_FALSE(com.Gone());
  }
}

}  // namespace
}  // namespace binvane::testing
