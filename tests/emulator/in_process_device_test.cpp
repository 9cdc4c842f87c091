#include "emulator/in_process_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "comm/port.h"
#include "emulator/gen1_adapter.h"
#include "emulator/gen2_adapter.h"

namespace emulator::testing {
namespace {

using namespace std::chrono_literals;

// An adapter registered under a COM name of its own, on a virtual clock.
class InProcessFixture : public ::testing::Test {
 protected:
  void Register(std::unique_ptr<Adapter> adapter) {
    device_ = RegisterInProcessAdapter(kName, std::move(adapter), [this] { return now_.load(); });
  }
  void TearDown() override { comm::UnregisterInProcessDevice(kName); }

  std::string ReadAll(comm::Port& port) {
    char buffer[512];
    size_t got = 0;
    EXPECT_TRUE(port.Read(buffer, sizeof buffer, got));
    return std::string(buffer, got);
  }
  void Send(comm::Port& port, const std::string& bytes) {
    size_t written = 0;
    ASSERT_TRUE(port.Write(bytes.data(), bytes.size(), 500, written));
    ASSERT_EQ(written, bytes.size());
  }
  size_t Waiting(comm::Port& port) {
    size_t n = 0;
    EXPECT_TRUE(port.BytesWaiting(n));
    return n;
  }

  static constexpr const char* kName = "COM41";
  std::atomic<int64_t> now_{1000};
  std::shared_ptr<InProcessAdapter> device_;
};

TEST_F(InProcessFixture, AnswersAtOnceAndRecordsTheLine) {
  Register(std::make_unique<Gen1Adapter>());
  comm::Port port;
  ASSERT_TRUE(port.Open("\\\\.\\COM41"));
  const comm::LineSettings line{9600, 8, comm::Parity::Even, comm::StopBits::Two, false};
  ASSERT_TRUE(port.Configure(line));
  ASSERT_TRUE(port.SetDtr(true));
  Send(port, "ATGDM#");
  EXPECT_EQ(Waiting(port), 15u);
  EXPECT_EQ(ReadAll(port), "ATGDM#\r\nGDM:1\r\n");
  EXPECT_EQ(Waiting(port), 0u);

  EXPECT_EQ(device_->LineSettings(), line);
  comm::LineSettings read;
  ASSERT_TRUE(port.ReadSettings(read));
  EXPECT_EQ(read, line);
  EXPECT_EQ(device_->DtrChanges(), std::vector<bool>{true});
  EXPECT_EQ(device_->Writes(), std::vector<std::string>{"ATGDM#"});
  EXPECT_EQ(device_->adapter().Received().back(), "ATGDM#");
}

TEST_F(InProcessFixture, OneOpenerAtATimeAndSettingsOutliveEachOpen) {
  Register(std::make_unique<Gen1Adapter>());
  {
    comm::Port first, second;
    ASSERT_TRUE(first.Open("COM41"));
    EXPECT_FALSE(second.Open("COM41"));
    Send(first, "ATSDNKept#ATSDNhalf");
  }
  EXPECT_FALSE(device_->IsOpen());
  comm::Port again;
  ASSERT_TRUE(again.Open("COM41"));
  EXPECT_EQ(Waiting(again), 0u);  // the last session's reply is gone with it
  Send(again, "#ATGDN#");         // and so is its half command
  EXPECT_EQ(ReadAll(again), "ATGDN#\r\nGDN:Kept\r\n");
}

TEST_F(InProcessFixture, PresetSettingsAreWhatTheHostReads) {
  Register(std::make_unique<Gen1Adapter>());
  device_->as<Gen1Adapter>().settings().RB = "";
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  Send(port, "ATGRB#");
  EXPECT_EQ(ReadAll(port), "ATGRB#\r\nGRB:\r\n");
}

TEST_F(InProcessFixture, SlowRepliesArriveOnTheInjectedClock) {
  Quirks q;
  q.slowMs = 300;
  Register(std::make_unique<Gen2Adapter>(q));
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  Send(port, std::string("\xFF\x00", 2));
  now_ += 299;
  EXPECT_EQ(Waiting(port), 0u);
  now_ += 1;
  EXPECT_EQ(Waiting(port), 16u);
}

TEST_F(InProcessFixture, SplitRepliesTrickleInOneByteAtATime) {
  Quirks q;
  q.split = true;
  q.splitGapMs = 5;
  Register(std::make_unique<Gen1Adapter>(q));
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  Send(port, "ATGDM#ATGDD#");
  std::string got = ReadAll(port);
  EXPECT_EQ(got, "A");
  for (int i = 0; i < 40; ++i) {
    now_ += 5;
    const std::string more = ReadAll(port);
    ASSERT_LE(more.size(), 1u);
    got += more;
  }
  EXPECT_EQ(got, "ATGDM#\r\nGDM:1\r\nATGDD#\r\nGDD:1\r\n");
}

TEST_F(InProcessFixture, PurgeDropsWhatHasArrived) {
  Register(std::make_unique<Gen1Adapter>());
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  Send(port, "ATGDM#");
  ASSERT_TRUE(port.Purge(comm::Queue::Output));
  EXPECT_EQ(Waiting(port), 15u);
  ASSERT_TRUE(port.Purge(comm::Queue::Input));
  EXPECT_EQ(Waiting(port), 0u);
}

TEST_F(InProcessFixture, AWaitingReaderWakesForAReplyAndForCancel) {
  Register(std::make_unique<Gen1Adapter>());
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  auto reader = std::async(std::launch::async, [&] { return port.WaitForInput(1, 4096); });
  EXPECT_EQ(reader.wait_for(50ms), std::future_status::timeout);
  Send(port, "ATGDM#");
  ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(reader.get(), comm::WaitResult::Ready);
  ReadAll(port);

  auto waiting = std::async(std::launch::async, [&] { return port.WaitForInput(1, 4096); });
  std::this_thread::sleep_for(10ms);
  port.CancelWait();
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), comm::WaitResult::Cancelled);
}

// A reader on a real thread waits for a slow reply until the virtual clock
// gets there, and then sees the whole reply as one block.
TEST_F(InProcessFixture, AWaitingReaderFollowsTheVirtualClock) {
  Quirks q;
  q.slowMs = 1000;
  Register(std::make_unique<Gen1Adapter>(q));
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  Send(port, "ATGDM#");
  auto reader = std::async(std::launch::async, [&] { return port.WaitForInput(1, 4096); });
  EXPECT_EQ(reader.wait_for(20ms), std::future_status::timeout);
  now_ += 1000;
  device_->ClockAdvanced();
  ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(reader.get(), comm::WaitResult::Ready);
  EXPECT_EQ(ReadAll(port), "ATGDM#\r\nGDM:1\r\n");
}

TEST_F(InProcessFixture, AnUnpluggedAdapterIsGone) {
  Register(std::make_unique<Gen1Adapter>());
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  device_->Unplug();
  EXPECT_TRUE(port.Gone());
  size_t written = 0;
  EXPECT_EQ(port.Write("ATGDM#", 6, 500, written).kind, comm::ErrorKind::Io);
  EXPECT_EQ(port.WaitForInput(1, 1), comm::WaitResult::Gone);
  // A reader that keeps asking is held back instead of spinning.
  const auto start = std::chrono::steady_clock::now();
  int waits = 0;
  while (std::chrono::steady_clock::now() - start < 100ms) {
    port.WaitForInput(1, 1);
    ++waits;
  }
  EXPECT_LT(waits, 50);
  port.Close();
  EXPECT_FALSE(port.Open("COM41"));
  device_->Plug();
  EXPECT_TRUE(port.Open("COM41"));
}

TEST_F(InProcessFixture, RefusesLineSettingsARealPortRefuses) {
  Register(std::make_unique<Gen1Adapter>());
  std::unique_ptr<comm::Backend> backend = device_->Open();
  ASSERT_TRUE(backend);
  EXPECT_EQ(backend->Configure({0, 8}).kind, comm::ErrorKind::Unsupported);
  EXPECT_EQ(backend->Configure({9600, 9}).kind, comm::ErrorKind::Unsupported);
  EXPECT_TRUE(device_->Configurations().empty());
}

TEST_F(InProcessFixture, StrictLineAdapterHearsOnlyItsOwnRate) {
  Quirks q;
  q.strictLine = true;
  Register(std::make_unique<Gen1Adapter>(q));
  comm::Port port;
  ASSERT_TRUE(port.Open("COM41"));
  ASSERT_TRUE(port.Configure({9600, 8}));
  Send(port, "ATGDM#");
  EXPECT_EQ(Waiting(port), 0u);
  ASSERT_TRUE(port.Configure({115200, 8}));
  Send(port, "ATGDM#");
  EXPECT_EQ(ReadAll(port), "ATGDM#\r\nGDM:1\r\n");
}

}  // namespace
}  // namespace emulator::testing
