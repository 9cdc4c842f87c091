// Received blocks on their way to the reply assembler: a flood of replies
// leaves input its turn between blocks, the queue stays bounded by holding
// the reader, and no frame is lost on the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Binvane/ReplyReceiver.h"
#include "binvane_fixture.h"
#include "support/pty_fixture.h"
#include "vcl/WidgetSet.h"

namespace binvane::testing {
namespace {

using namespace std::chrono_literals;

// Bounds for a flood to pass on a machine other programs keep busy: each
// wait ends on what it waits for, long before this on an idle one.
constexpr std::chrono::milliseconds kBusyMachineLimit = 60s;

// Flow-control replies that alternate, so that each one changes the box.
std::string FlowReply(int i) { return Bytes({0x15, 0x02, (i + 1) & 1, 0x00}); }

// Native input as the message loop sees it: a click waits here until the
// loop's next look at input.
class PendingInput : public vcl::WidgetSet {
 public:
  void ProcessEvents() override {
    if (!click) return;
    auto c = std::move(click);
    click = nullptr;
    c();
  }
  std::function<void()> click;
};

class Flood : public BinvaneWindow {
 protected:
  void SetUp() override {
    BinvaneWindow::SetUp();
    auto original = form->Hw_flow_Chk->OnClick;
    form->Hw_flow_Chk->OnClick = [this, original](vcl::TObject* s) {
      ++dispatched;
      if (original) original(s);
    };
  }
  // Turns of the message loop, the clock one millisecond further each turn
  // (what the next turn of received blocks waits for), for at most
  // `limit` of real time while the far end works.
  bool PumpTurns(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      vcl::Application->ProcessMessages();
      clock_.Set(clock_.NowMs() + 1);
      if (!vcl::Application->scheduler().HasPosted()) std::this_thread::sleep_for(100us);
    }
    return true;
  }
  void Deliver(const std::string& block) {
    ReceiveBytes(reinterpret_cast<const uint8_t*>(block.data()),
                 static_cast<uint32_t>(block.size()), form);
  }
  int dispatched = 0;
};

// Every reply handled makes the reader hand over another block, as a line
// that delivers faster than the window works does. A click that comes during
// the flood runs within one turn of blocks, not after the flood.
TEST_F(Flood, InputGetsItsTurnBetweenBlocks) {
  PendingInput input;
  vcl::Application->SetWidgetSet(&input);
  constexpr int kBlocks = 300;
  int sent = 0, fedBeforeClick = -1;
  auto original = form->Hw_flow_Chk->OnClick;
  form->Hw_flow_Chk->OnClick = [&, original](vcl::TObject* s) {
    original(s);
    if (dispatched == 1) input.click = [&] { fedBeforeClick = dispatched; };
    if (sent < kBlocks) Deliver(FlowReply(sent++));
  };
  Deliver(FlowReply(sent++));
  PumpTurns([&] { return dispatched >= kBlocks; });
  vcl::Application->SetWidgetSet(nullptr);
  EXPECT_GE(fedBeforeClick, 1) << "the click never ran";
  EXPECT_LE(fedBeforeClick, ReplyReceiver::kBlocksPerTurn) << "the click waited for the flood";
  EXPECT_EQ(dispatched, kBlocks) << "replies lost";
}

// Without the GUI thread's turns the queue grows only to the hold mark: the
// reader is held there and let go once the window has caught up.
TEST_F(Flood, QueueHoldsTheReaderAtItsMarkAndReleasesIt) {
  std::vector<bool> holds;
  std::vector<int> frames;
  ReplyReceiver receiver(
      *vcl::Application, [&](uint8_t, uint8_t, const uint8_t* p) { frames.push_back(p[0]); },
      [](bool) {}, [&](bool h) { holds.push_back(h); });
  std::string block;
  for (int i = 0; i < 128; ++i) block += Bytes({0x15, 0x02, i & 1, 0x00});  // 512 bytes
  int blocks = 0;
  while (holds.empty() && blocks < 1000) {
    receiver.Arrived(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    ++blocks;
  }
  ASSERT_EQ(holds, std::vector<bool>{true});
  EXPECT_EQ(receiver.QueuedBytes(), ReplyReceiver::kHoldBytes);
  EXPECT_EQ(blocks * block.size(), ReplyReceiver::kHoldBytes);
  PumpTurns([&] { return receiver.QueuedBytes() == 0; });
  EXPECT_EQ(holds, (std::vector<bool>{true, false}));
  ASSERT_EQ(frames.size(), static_cast<size_t>(blocks) * 128);
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], int(i % 128) & 1) << i;
}

TEST_F(Flood, ResetDropsTheQueueAndLetsTheReaderGo) {
  std::vector<bool> holds;
  int frames = 0;
  ReplyReceiver receiver(
      *vcl::Application, [&](uint8_t, uint8_t, const uint8_t*) { ++frames; }, [](bool) {},
      [&](bool h) { holds.push_back(h); });
  std::string block(512, '\0');  // 256 empty frames under opcode 0
  while (holds.empty()) receiver.Arrived(reinterpret_cast<const uint8_t*>(block.data()), 512);
  receiver.Reset();
  EXPECT_EQ(receiver.QueuedBytes(), 0u);
  EXPECT_EQ(holds, (std::vector<bool>{true, false}));
  vcl::Application->ProcessMessages();
  EXPECT_EQ(frames, 0);
}

// A real line: a result box stays open while replies keep coming. The reader
// stops taking them at the mark (they wait in the driver's queue), and once
// the box is closed every reply is handled, none lost.
class FloodOnPty : public Flood {
 protected:
  void SetUp() override {
    Flood::SetUp();
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    std::filesystem::create_symlink(pty.slavePath(), ConfigDir() + "/ports/COM7");
  }
  comm::testing::Pty pty;
};

TEST_F(FloodOnPty, OpenBoxHoldsTheReaderAndNothingIsLost) {
  int probe = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  ASSERT_TRUE(Connect("COM7"));
  EXPECT_EQ(pty.Receive(2), Bytes({0xFF, 0x00}));
  constexpr int kReplies = 40000;  // 160 000 bytes, well past the mark
  std::string flood;
  for (int i = 0; i < kReplies; ++i) flood += FlowReply(i);
  size_t peakQueued = 0;
  int waitingInDriver = 0;
  onBox = [&](const vcl::MessageBoxRequest&) {
    // The box's loop runs while the far end floods.
    PumpTurns(
        [&] {
          peakQueued = std::max(peakQueued, form->Receiving().QueuedBytes());
          ioctl(probe, FIONREAD, &waitingInDriver);
          return waitingInDriver > 0 && peakQueued >= ReplyReceiver::kHoldBytes;
        },
        kBusyMachineLimit);
    return vcl::IDOK;
  };
  std::atomic<bool> allSent{false};
  std::thread farEnd([&] {
    allSent =
        pty.Send(Bytes({0x0C, 0x01, 0x00}) + flood, static_cast<int>(kBusyMachineLimit.count()));
  });
  ASSERT_TRUE(PumpTurns([&] { return !Boxes().empty(); }));
  ASSERT_TRUE(PumpTurns([&] { return dispatched == kReplies; }, kBusyMachineLimit))
      << dispatched << " of " << kReplies << " handled";
  farEnd.join();
  EXPECT_TRUE(allSent);
  EXPECT_GT(waitingInDriver, 0) << "the reader kept reading while the box was open (queued "
                                << peakQueued << ")";
  EXPECT_GE(peakQueued, ReplyReceiver::kHoldBytes) << "waiting in the driver " << waitingInDriver;
  EXPECT_LE(peakQueued, ReplyReceiver::kHoldBytes + SerialCom::kReadSize) << "unbounded";
  EXPECT_EQ(Boxes().size(), 1u);
  form->DisconnectBtn->Click();
  close(probe);
}

}  // namespace
}  // namespace binvane::testing
