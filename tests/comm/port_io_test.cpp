// Data through a real pseudo-terminal: reading, waiting, cancelling, writing
// against a deadline, and a device that goes away.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "comm/port.h"
#include "support/fault_os.h"
#include "support/pty_fixture.h"

namespace comm::testing {
namespace {

using namespace std::chrono_literals;
using testing::FaultOs;
using testing::PtyTest;

// Bound on anything a test waits for; reaching it means the code hung.
constexpr auto kHang = 5s;

class PortIo : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(port.Open(pty.slavePath()));
    ASSERT_TRUE(port.Configure({115200, 8, Parity::None, StopBits::One, false}));
  }

  // Sends from the far end and waits until all of it is queued here.
  void Arrive(const std::string& data) {
    ASSERT_TRUE(pty.Send(data));
    ASSERT_EQ(port.WaitForInput(100, data.size()), WaitResult::Ready);
  }

  std::string ReadAll() {
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while (port.Read(buffer, sizeof buffer, got) && got > 0) text.append(buffer, got);
    return text;
  }

  Port port;
};

TEST_F(PortIo, DtrOnAndOffSucceedWithoutModemLines) {
  EXPECT_TRUE(port.SetDtr(true));
  EXPECT_TRUE(port.SetDtr(false));
}

TEST_F(PortIo, BytesWaitingAndPurgeMatchWhatWasSent) {
  size_t waiting = 99;
  ASSERT_TRUE(port.BytesWaiting(waiting));
  EXPECT_EQ(waiting, 0u);
  char buffer[16];
  size_t got = 5;
  ASSERT_TRUE(port.Read(buffer, sizeof buffer, got)) << "an empty read does not block or fail";
  EXPECT_EQ(got, 0u);

  Arrive("ATGDM#0123");
  ASSERT_TRUE(port.BytesWaiting(waiting));
  EXPECT_EQ(waiting, 10u);

  ASSERT_TRUE(port.Purge(Queue::Input));
  ASSERT_TRUE(port.BytesWaiting(waiting));
  EXPECT_EQ(waiting, 0u);

  Arrive("GDM:1");
  EXPECT_EQ(ReadAll(), "GDM:1") << "only what came after the purge";
  EXPECT_TRUE(port.Purge(Queue::Output));
  EXPECT_TRUE(port.Purge(Queue::Both));
}

TEST_F(PortIo, WriteReachesTheFarEndWhole) {
  std::string block(3000, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
  size_t written = 0;
  ASSERT_TRUE(port.Write(block.data(), block.size(), 500, written));
  EXPECT_EQ(written, block.size());
  EXPECT_EQ(pty.Receive(block.size()), block) << "raw mode: bytes pass unchanged";
}

TEST_F(PortIo, WaitEndsAtTheByteCountOrWhenTheLineFallsQuiet) {
  Arrive(std::string(600, 'x'));
  ASSERT_EQ(port.WaitForInput(1, 512), WaitResult::Ready);
  size_t waiting = 0;
  ASSERT_TRUE(port.BytesWaiting(waiting));
  EXPECT_GE(waiting, 512u);
  EXPECT_EQ(ReadAll().size(), 600u);

  ASSERT_TRUE(pty.Send("short"));
  ASSERT_EQ(port.WaitForInput(1, 512), WaitResult::Ready);
  EXPECT_EQ(ReadAll().substr(0, 1), "s");
}

TEST_F(PortIo, CancelWaitWakesABlockedReader) {
  FaultOs os;
  std::promise<void> blocking;
  os.beforePoll = [&, once = true](nfds_t n) mutable {
    if (n == 2 && std::exchange(once, false)) blocking.set_value();
  };
  ScopedOs scoped(os);

  auto waiter = std::async(std::launch::async, [&] { return port.WaitForInput(1, 512); });
  ASSERT_EQ(blocking.get_future().wait_for(kHang), std::future_status::ready);
  port.CancelWait();
  ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready) << "the waiter did not wake";
  EXPECT_EQ(waiter.get(), WaitResult::Cancelled);
  EXPECT_TRUE(port.IsOpen());

  // One cancel ends one wait: the next one sees data normally.
  ASSERT_TRUE(pty.Send("A"));
  EXPECT_EQ(port.WaitForInput(0, 1), WaitResult::Ready);
}

TEST_F(PortIo, CancelBeforeTheWaitIsNotLost) {
  port.CancelWait();
  EXPECT_EQ(port.WaitForInput(0, 1), WaitResult::Cancelled);
}

// A reader with a deadline blocks on the device: it wakes for a byte, not
// before, with nothing to read when the time is up, and for a cancel.
TEST_F(PortIo, WaitReadableWakesForInputTheDeadlineOrACancel) {
  EXPECT_FALSE(port.WaitReadable(0)) << "nothing waiting";
  FaultOs os;
  std::promise<void> blocking;
  int polls = 0;
  os.beforePoll = [&, once = true](nfds_t n) mutable {
    if (n != 2) return;
    ++polls;
    if (std::exchange(once, false)) blocking.set_value();
  };
  ScopedOs scoped(os);
  auto waiter = std::async(std::launch::async, [&] { return port.WaitReadable(60000); });
  ASSERT_EQ(blocking.get_future().wait_for(kHang), std::future_status::ready);
  ASSERT_TRUE(pty.Send("x"));
  ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready) << "the byte did not wake it";
  EXPECT_TRUE(waiter.get());
  EXPECT_EQ(polls, 1) << "one blocking poll, no looking again and again";
  EXPECT_EQ(ReadAll(), "x");

  std::promise<void> again;
  os.beforePoll = [&, once = true](nfds_t n) mutable {
    if (n == 2 && std::exchange(once, false)) again.set_value();
  };
  waiter = std::async(std::launch::async, [&] { return port.WaitReadable(60000); });
  ASSERT_EQ(again.get_future().wait_for(kHang), std::future_status::ready);
  port.CancelWait();
  ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready) << "the cancel did not wake it";
  EXPECT_FALSE(waiter.get());
}

// A reader's pause (after a failed read) ends early for CancelWait and for
// Close, so Close never waits out a pause; otherwise it lasts.
TEST_F(PortIo, PauseEndsEarlyForCancelAndClose) {
  FaultOs os;
  std::promise<void> pausing;
  os.beforePoll = [&, once = true](nfds_t n) mutable {
    if (n == 1 && std::exchange(once, false)) pausing.set_value();
  };
  ScopedOs scoped(os);
  auto paused = std::async(std::launch::async, [&] { return port.Pause(60000); });
  ASSERT_EQ(pausing.get_future().wait_for(kHang), std::future_status::ready);
  port.CancelWait();
  ASSERT_EQ(paused.wait_for(kHang), std::future_status::ready) << "the pause did not end";
  EXPECT_FALSE(paused.get());
  EXPECT_TRUE(port.Pause(1)) << "one cancel ends one pause";

  std::promise<void> again;
  os.beforePoll = [&, once = true](nfds_t n) mutable {
    if (n == 1 && std::exchange(once, false)) again.set_value();
  };
  paused = std::async(std::launch::async, [&] { return port.Pause(60000); });
  ASSERT_EQ(again.get_future().wait_for(kHang), std::future_status::ready);
  port.Close();
  ASSERT_EQ(paused.wait_for(kHang), std::future_status::ready) << "Close waited out the pause";
  EXPECT_FALSE(paused.get());
  EXPECT_FALSE(port.Pause(1)) << "a closed port does not pause";
}

TEST_F(PortIo, CloseWakesTheReaderAndWaitsForIt) {
  FaultOs os;
  std::promise<void> blocking;
  os.beforePoll = [&, once = true](nfds_t n) mutable {
    if (n == 2 && std::exchange(once, false)) blocking.set_value();
  };
  ScopedOs scoped(os);

  // A reader loop as a transport runs it: wait, read, until told to stop.
  auto reader = std::async(std::launch::async, [&] {
    WaitResult r;
    char buffer[512];
    size_t got;
    while ((r = port.WaitForInput(1, sizeof buffer)) == WaitResult::Ready)
      port.Read(buffer, sizeof buffer, got);
    return r;
  });
  ASSERT_EQ(blocking.get_future().wait_for(kHang), std::future_status::ready);
  port.Close();
  ASSERT_EQ(reader.wait_for(kHang), std::future_status::ready);
  EXPECT_EQ(reader.get(), WaitResult::Cancelled);
  EXPECT_FALSE(port.IsOpen());

  auto closes = os.ioctls();
  EXPECT_NE(std::find(closes.begin(), closes.end(), TIOCMBIC), closes.end())
      << "DTR is lowered on close, not left to HUPCL";
}

// The far end never reads: the write fills the pty and must end at its
// deadline (on the virtual clock) with the count that went out.
TEST_F(PortIo, WriteToAPeerThatNeverReadsEndsAtItsDeadline) {
  FaultOs os;
  os.UseVirtualTime();
  ScopedOs scoped(os);

  std::string block(1 << 20, 'w');
  auto start = os.Now();
  size_t written = 0;
  Status s = port.Write(block.data(), block.size(), 500, written);
  EXPECT_TRUE(s) << s.Message();
  EXPECT_EQ(os.Now() - start, 500ms);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, block.size());

  EXPECT_EQ(pty.Receive(written).size(), written) << "the count is what the far end gets";
  EXPECT_EQ(pty.Receive(1, 50), "") << "and nothing beyond it";
}

TEST_F(PortIo, UnpluggedDeviceIsGoneAndEveryCallSaysSo) {
  pty.CloseMaster();
  auto waiter = std::async(std::launch::async, [&] { return port.WaitForInput(1, 512); });
  ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready);
  EXPECT_EQ(waiter.get(), WaitResult::Gone);
  EXPECT_TRUE(port.Gone());

  char buffer[16];
  size_t got = 0;
  EXPECT_EQ(port.Read(buffer, sizeof buffer, got).kind, ErrorKind::Io);
  size_t written = 0;
  EXPECT_FALSE(port.Write("x", 1, 100, written));
  EXPECT_EQ(written, 0u);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

// A gone device answers everything at once; a reader looping on it must be
// held back: each wait pauses on the wake-up event alone, longer each time up
// to 100 ms, so twenty turns of the loop take over a second, not microseconds.
TEST_F(PortIo, ReaderOfAGoneDeviceBacksOffInsteadOfSpinning) {
  pty.CloseMaster();
  ASSERT_EQ(port.WaitForInput(1, 512), WaitResult::Gone);

  FaultOs os;
  os.UseVirtualTime();
  ScopedOs scoped(os);
  auto start = os.Now();
  for (int turn = 0; turn < 20; ++turn) {
    EXPECT_EQ(port.WaitForInput(1, 512), WaitResult::Gone);
    char buffer[512];
    size_t got = 0;
    port.Read(buffer, sizeof buffer, got);
  }
  // Pauses, that is: polls that may wait (a read that finds nothing looks
  // for a hang-up without waiting).
  std::vector<testing::PollCall> polls;
  for (const auto& p : os.polls())
    if (p.timeoutMs != 0) polls.push_back(p);
  ASSERT_EQ(polls.size(), 20u) << "one pause per turn";
  for (size_t i = 0; i < polls.size(); ++i) {
    EXPECT_EQ(polls[i].fds, 1u) << "the device itself is not polled again";
    EXPECT_GT(polls[i].timeoutMs, 0);
    EXPECT_LE(polls[i].timeoutMs, 100);
    if (i > 0) {
      EXPECT_GE(polls[i].timeoutMs, polls[i - 1].timeoutMs);
    }
  }
  EXPECT_EQ(polls.back().timeoutMs, 100);
  // A pause that ended early (a poll that found something ready) spends no
  // virtual time, so this also shows that nothing woke the pauses.
  EXPECT_GE(os.Now() - start, 1s);

  // Still cancellable while backing off.
  port.CancelWait();
  EXPECT_EQ(port.WaitForInput(1, 512), WaitResult::Cancelled);
}

}  // namespace
}  // namespace comm::testing
