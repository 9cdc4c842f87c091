// SerialCom on pseudo-terminals: every Open result code through the port
// layer's OS seam with what it undoes, DTR, Close/Open, bursts, writes, and a
// reader whose device keeps failing.
#include "Binvane/SerialCom.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/port.h"
#include "support/config_folder.h"
#include "support/fault_os.h"
#include "support/pty_fixture.h"

namespace binvane::testing {
namespace {

using comm::testing::Call;
using comm::testing::FaultOs;
using namespace std::chrono_literals;

// What the receive callback was given, block by block.
class Received {
 public:
  static void Callback(const uint8_t* bytes, uint32_t count, void* owner) {
    static_cast<Received*>(owner)->Add(bytes, count);
  }
  void Add(const uint8_t* bytes, uint32_t count) {
    std::unique_lock lock(mutex_);
    blocks_.emplace_back(reinterpret_cast<const char*>(bytes), count);
    changed_.notify_all();
    if (hold_) changed_.wait_for(lock, 5s, [&] { return !hold_; });
  }
  bool WaitForBytes(size_t total, std::chrono::milliseconds limit = 3s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return TotalLocked() >= total; });
  }
  std::string All() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const std::string& b : blocks_) all += b;
    return all;
  }
  std::vector<std::string> Blocks() const {
    std::lock_guard lock(mutex_);
    return blocks_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    blocks_.clear();
  }
  // The next delivery blocks in the callback until Release().
  void HoldNext() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }

 private:
  size_t TotalLocked() const {
    size_t n = 0;
    for (const std::string& b : blocks_) n += b.size();
    return n;
  }
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> blocks_;
  bool hold_ = false;
};

class SerialComPty : public comm::testing::PtyTest {
 protected:
  // The line as the device reports it, read through a port of its own.
  comm::LineSettings DeviceSettings() {
    comm::Port probe;
    comm::LineSettings s;
    EXPECT_TRUE(probe.Open(pty.slavePath()));
    EXPECT_TRUE(probe.ReadSettings(s));
    return s;
  }

  Received received;
};

struct OpenFailure {
  int code;
  Call call;
  unsigned long request;
  int nth;
  int err;
  bool settingsPutBack;  // the saved line settings are written back
};

class SerialComOpenCodes : public SerialComPty,
                           public ::testing::WithParamInterface<OpenFailure> {};

// Port::Open keeps the line as it found it (TCGETS2), makes it raw (TCGETS2,
// TCSETS2) and creates the port's own eventfd, the only one (the reader waits
// and pauses on it, so step 7 has nothing to create); so the 3rd TCGETS2 is
// step 2, the 4th step 4 and the 2nd TCSETS2 step 5. Once the line was made
// raw, closing puts it back as found (a TCSETS2), whichever step failed.
INSTANTIATE_TEST_SUITE_P(EachStep, SerialComOpenCodes,
                         ::testing::Values(OpenFailure{1, Call::Open, 0, 1, ENOENT, false},
                                           OpenFailure{1, Call::Flock, 0, 1, EWOULDBLOCK, false},
                                           OpenFailure{2, Call::Ioctl, TCGETS2, 3, EIO, true},
                                           OpenFailure{3, Call::Tcflush, 0, 1, EIO, true},
                                           OpenFailure{4, Call::Ioctl, TCGETS2, 4, EIO, true},
                                           OpenFailure{5, Call::Ioctl, TCSETS2, 2, EINVAL, true},
                                           OpenFailure{6, Call::Ioctl, TIOCMBIS, 1, EIO, true},
                                           OpenFailure{1, Call::EventFd, 0, 1, EMFILE, true}),
                         [](const auto& info) {
                           return "code" + std::to_string(info.param.code) + "_" +
                                  std::to_string(info.index);
                         });

TEST_P(SerialComOpenCodes, FailingStepGivesItsCodeAndUndoesWhatWasDone) {
  const OpenFailure& f = GetParam();
  comm::LineSettings before = DeviceSettings();
  int descriptors = comm::testing::OpenDescriptors();
  SerialCom com(Received::Callback, &received);
  FaultOs os;
  {
    comm::ScopedOs scoped(os);
    os.FailNth(f.call, f.nth, f.err, f.request);
    // Two stop bits, so a line left changed would show.
    EXPECT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 2), f.code);
  }
  EXPECT_FALSE(com.IsOpen());
  EXPECT_EQ(com.Write("x", 1), 0u);
  EXPECT_EQ(comm::testing::OpenDescriptors(), descriptors) << "a descriptor leaked";

  std::vector<comm::testing::Recorded> calls = os.calls();
  ASSERT_GE(os.failedAt(), 0);
  bool putBack = false;
  for (size_t i = os.failedAt() + 1; i < calls.size(); ++i)
    putBack |= calls[i].call == Call::Ioctl && calls[i].request == TCSETS2;
  EXPECT_EQ(putBack, f.settingsPutBack);
  // The device is free again and its line as it was.
  EXPECT_EQ(DeviceSettings(), before);
  // The object is reusable.
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  com.Close();
}

TEST_F(SerialComPty, ReaderThreadThatCannotStartGivesCode8AndClosesAll) {
  comm::LineSettings before = DeviceSettings();
  int descriptors = comm::testing::OpenDescriptors();
  FaultOs os;
  comm::ScopedOs scoped(os);
  size_t callsBefore = 0;
  {
    SerialCom::ScopedThreadStarter failing([&](std::thread&, std::function<void()>) {
      callsBefore = os.count();
      return false;
    });
    SerialCom com(Received::Callback, &received);
    EXPECT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 2), 8);
    EXPECT_FALSE(com.IsOpen());
  }
  // The starter is gone with its scope: threads start again.
  SerialCom com(Received::Callback, &received);
  EXPECT_FALSE(com.IsOpen());
  EXPECT_EQ(comm::testing::OpenDescriptors(), descriptors) << "port or its wake-up event left open";
  std::vector<comm::testing::Recorded> calls = os.calls();
  int closes = 0;
  bool putBack = false;
  for (size_t i = callsBefore; i < calls.size(); ++i) {
    closes += calls[i].call == Call::Close;
    putBack |= calls[i].call == Call::Ioctl && calls[i].request == TCSETS2;
  }
  EXPECT_TRUE(putBack);
  EXPECT_EQ(closes, 2) << "the port and its wake-up event";
  EXPECT_EQ(DeviceSettings(), before);
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  com.Close();
}

TEST_F(SerialComPty, RefusedLineSettingsGiveCode5) {
  SerialCom com(Received::Callback, &received);
  EXPECT_EQ(com.Open(pty.slavePath().c_str(), 0, 8, 0, 0), 5) << "baud rate 0";
  EXPECT_EQ(com.Open(pty.slavePath().c_str(), 9600, 8, 0, 1), 5) << "one and a half stop bits";
  EXPECT_EQ(com.Open(pty.slavePath().c_str(), 9600, 8, 5, 0), 5) << "no such parity code";
  EXPECT_EQ(com.Open(pty.slavePath().c_str(), 9600, 8, 0, 0), 0);
}

TEST_F(SerialComPty, MissingOrHeldPortGivesCode1) {
  registry::testing::ConfigFolder config;  // COM987 is looked up in the device map
  SerialCom com(Received::Callback, &received);
  EXPECT_EQ(com.Open("\\\\.\\COM987", 9600, 8, 0, 0), 1);
  comm::Port holder;
  ASSERT_TRUE(holder.Open(pty.slavePath()));
  EXPECT_EQ(com.Open(pty.slavePath().c_str(), 9600, 8, 0, 0), 1);
  holder.Close();
  EXPECT_EQ(com.Open(pty.slavePath().c_str(), 9600, 8, 0, 0), 0);
}

TEST_F(SerialComPty, DtrIsRaisedWhileOpenAndLoweredByClose) {
  FaultOs os;
  comm::ScopedOs scoped(os);
  SerialCom com(Received::Callback, &received);
  // A pty has no modem lines: the calls are made and count as done.
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  EXPECT_EQ(os.Count(Call::Ioctl, TIOCMBIS), 1);
  EXPECT_EQ(os.Count(Call::Ioctl, TIOCMBIC), 0);
  com.Close();
  EXPECT_EQ(os.Count(Call::Ioctl, TIOCMBIC), 1) << "lowered once";
  EXPECT_EQ(os.Count(Call::Ioctl, TIOCMBIS), 1);
  std::vector<comm::testing::Recorded> calls = os.calls();
  size_t lastSet = 0, firstClear = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call != Call::Ioctl) continue;
    if (calls[i].request == TIOCMBIS) lastSet = i;
    if (calls[i].request == TIOCMBIC && firstClear == calls.size()) firstClear = i;
  }
  EXPECT_LT(lastSet, firstClear);
}

TEST_F(SerialComPty, WriteOnClosedObjectMakesNoSystemCall) {
  FaultOs os;
  comm::ScopedOs scoped(os);
  SerialCom com(Received::Callback, &received);
  EXPECT_EQ(com.Write("\xFF\x00", 2), 0u);
  com.Close();  // does nothing either
  EXPECT_EQ(os.count(), 0u);
}

TEST_F(SerialComPty, WriteSendsTheBlock) {
  SerialCom com(Received::Callback, &received);
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  EXPECT_EQ(com.Write("\x0B\x00", 2), 2u);
  EXPECT_EQ(pty.Receive(2), std::string("\x0B\x00", 2));
  EXPECT_EQ(com.Write("", 0), 0u);
}

TEST_F(SerialComPty, BurstArrivesInOrderInPiecesOfAtMost512) {
  SerialCom com(Received::Callback, &received);
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  std::string burst;
  for (int i = 0; i < 2000; ++i) burst += static_cast<char>(i * 7 + i / 256);
  ASSERT_TRUE(pty.Send(burst));
  ASSERT_TRUE(received.WaitForBytes(burst.size()));
  com.Close();
  EXPECT_EQ(received.All(), burst);
  for (const std::string& block : received.Blocks()) {
    EXPECT_GT(block.size(), 0u);
    EXPECT_LE(block.size(), 512u);
  }
}

// A line that never falls quiet: the far end sends a byte every 20 us
// (spinning, not sleeping, so that no pause of a millisecond comes between).
// The first bytes are handed over while it is still sending, not once 512
// have piled up or the line has paused.
TEST_F(SerialComPty, ReaderHandsOverWithoutWaitingForTheLineToFallQuiet) {
  SerialCom com(Received::Callback, &received);
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  constexpr int kStream = 20000;
  int sent = 0;
  for (; sent < kStream && received.Blocks().empty(); ++sent) {
    ASSERT_TRUE(pty.Send("z"));
    const auto next = std::chrono::steady_clock::now() + 20us;
    while (std::chrono::steady_clock::now() < next) {
    }
  }
  ASSERT_TRUE(received.WaitForBytes(1));
  com.Close();
  const std::string first = received.Blocks().front();
  EXPECT_LT(first.size(), static_cast<size_t>(SerialCom::kReadSize))
      << "the reader waited for a full block (" << sent << " bytes sent)";
  EXPECT_LT(sent, kStream) << "nothing was handed over while the line was busy";
}

TEST_F(SerialComPty, HeldReaderLeavesBytesQueuedAndCloseDropsThem) {
  // A descriptor of our own on the line, to see bytes waiting in its queue.
  int probe = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  SerialCom com(Received::Callback, &received);
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);

  // The reader is kept in its callback while more bytes queue up, and held
  // before it is let go: it must leave them in the driver's queue.
  received.HoldNext();
  ASSERT_TRUE(pty.Send("A"));
  ASSERT_TRUE(received.WaitForBytes(1));
  ASSERT_TRUE(pty.Send("BBBB"));
  int waiting = 0;
  for (int i = 0; i < 300 && waiting < 4; ++i) {
    ioctl(probe, FIONREAD, &waiting);
    if (waiting < 4) std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(waiting, 4);
  com.HoldReading(true);
  received.Release();
  std::this_thread::sleep_for(20ms);  // ten looks of a held reader
  ioctl(probe, FIONREAD, &waiting);
  EXPECT_EQ(waiting, 4) << "a held reader read";
  com.Close();
  EXPECT_EQ(received.All(), "A");

  // Open starts unheld, and what waited at Close is gone.
  received.Clear();
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  ASSERT_TRUE(pty.Send("C"));
  ASSERT_TRUE(received.WaitForBytes(1));
  com.Close();
  EXPECT_EQ(received.All(), "C");
  close(probe);
}

TEST_F(SerialComPty, ReleasedReaderDeliversWhatWaited) {
  SerialCom com(Received::Callback, &received);
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  com.HoldReading(true);
  ASSERT_TRUE(pty.Send("xyz"));
  EXPECT_FALSE(received.WaitForBytes(1, 30ms));
  com.HoldReading(false);
  ASSERT_TRUE(received.WaitForBytes(3));
  EXPECT_EQ(received.All(), "xyz");
  com.Close();
}

struct Failing {
  const char* name;
  bool unplug;  // else every read fails with an error that is not a loss
};

class SerialComFailingReader : public SerialComPty,
                               public ::testing::WithParamInterface<Failing> {};

INSTANTIATE_TEST_SUITE_P(Ways, SerialComFailingReader,
                         ::testing::Values(Failing{"unplugged", true},
                                           Failing{"reads_fail", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SerialComFailingReader, BacksOffAndDeliversNothing) {
  FaultOs os;
  comm::ScopedOs scoped(os);
  SerialCom com(Received::Callback, &received);
  ASSERT_EQ(com.Open(pty.slavePath().c_str(), 115200, 8, 0, 0), 0);
  os.UseVirtualTime();
  if (GetParam().unplug) {
    pty.CloseMaster();
  } else {
    os.Fail(Call::Read, EPROTO);
    ASSERT_TRUE(pty.Send("xyz"));
  }
  // Without a pause the reader would loop on the failure at once; with one,
  // its pauses grow to the 100 ms ceiling.
  int saturated = 0;
  for (int i = 0; i < 400 && saturated < 10; ++i) {
    saturated = 0;
    for (int t : os.pauses()) saturated += t == SerialCom::kMaxBackoffMs;
    if (saturated < 10) std::this_thread::sleep_for(5ms);
  }
  EXPECT_GE(saturated, 10);
  std::vector<int> pauses = os.pauses();
  ASSERT_FALSE(pauses.empty());
  EXPECT_EQ(pauses.front(), 1);
  com.Close();
  EXPECT_EQ(received.All(), "");
}

TEST_F(SerialComPty, CloseThenOpenWorksAgainAndDestructionCloses) {
  int descriptors = comm::testing::OpenDescriptors();
  {
    SerialCom com(Received::Callback, &received);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(com.Open(pty.slavePath().c_str(), 9600, 8, 0, 0), 0);
      ASSERT_TRUE(pty.Send("z"));
      ASSERT_TRUE(received.WaitForBytes(i + 1));
      com.Close();
      EXPECT_FALSE(com.IsOpen());
    }
    ASSERT_EQ(com.Open(pty.slavePath().c_str(), 9600, 8, 0, 0), 0);
  }
  EXPECT_EQ(comm::testing::OpenDescriptors(), descriptors);
}

}  // namespace
}  // namespace binvane::testing
