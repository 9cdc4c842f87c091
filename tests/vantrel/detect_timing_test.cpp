// How long detection waits, on a virtual clock: an adapter that answers
// late or a byte at a time is found with the default patience, a late
// answer to an earlier rate's probe is never taken for the rate tried after
// it, and a silent port costs what the manual says.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "emulator/gen1_adapter.h"
#include "emulator/gen2_adapter.h"
#include "emulator/in_process_device.h"
#include "vantrel/Detect.h"
#include "vantrel/Timing.h"

namespace vantrel {
namespace {

struct Case {
  const char* what;
  int generation;
  int onlyBaud;
  int slowMs;
  int splitGapMs;  // 0: whole replies
  int patienceMs;  // 0: the default
  int foundAt;     // 0: not found
  bool garbledEcho = false;
  bool strictLength = false;  // second generation: "AT" taken for a frame header
  int quietGapMs = 0;         // first generation: deaf for this long after noise
  int askGeneration = 0;      // --generation
};

class DetectOnVirtualTime : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    emulator::Quirks quirks;
    quirks.onlyBaud = c.onlyBaud;
    quirks.slowMs = c.slowMs;
    quirks.split = c.splitGapMs > 0;
    quirks.splitGapMs = c.splitGapMs;
    quirks.silent = c.onlyBaud == 0;
    quirks.garbledEcho = c.garbledEcho;
    quirks.strictLength = c.strictLength;
    quirks.quietGapMs = c.quietGapMs;
    std::unique_ptr<emulator::Adapter> adapter;
    if (c.generation == 1)
      adapter = std::make_unique<emulator::Gen1Adapter>(quirks);
    else
      adapter = std::make_unique<emulator::Gen2Adapter>(quirks);
    device_ = emulator::RegisterInProcessAdapter(kName, std::move(adapter),
                                                 [this] { return now_.load(); });
    // Each pause of the tool moves the clock on by a millisecond.
    link_.SetWaitClock({[this] { return now_.load(); },
                        [this] {
                          ++now_;
                          device_->ClockAdvanced();
                        }});
    if (c.patienceMs) link_.SetPatience(c.patienceMs);
    std::string why;
    ASSERT_TRUE(link_.Open(comm::ResolvePort(kName), why)) << why;
  }
  void TearDown() override {
    link_.Close();
    comm::UnregisterInProcessDevice(kName);
  }

  static constexpr const char* kName = "COM47";
  std::atomic<int64_t> now_{1000};
  std::shared_ptr<emulator::InProcessAdapter> device_;
  AdapterPort link_;
};

TEST_P(DetectOnVirtualTime, FindsTheAdapterAtItsOwnRateOrNotAtAll) {
  const Case& c = GetParam();
  const int64_t start = now_;
  const std::optional<Found> found = Detect(link_, c.askGeneration, DetectRates());
  if (c.foundAt == 0) {
    EXPECT_FALSE(found) << "found at " << found->baud;
  } else {
    ASSERT_TRUE(found);
    EXPECT_EQ(found->generation, c.generation);
    EXPECT_EQ(found->baud, c.foundAt);
  }
  // Twelve rates, each waited for once with the default patience until the
  // first byte would be due (never for a whole answer): about two seconds
  // for a port where nobody answers.
  if (c.onlyBaud == 0) {
    const int perRateMs = kDefaultPatienceMs + static_cast<int>(kHostSlackUs / 1000);
    EXPECT_GT(now_ - start, 12 * perRateMs);
    EXPECT_LT(now_ - start, 12 * perRateMs + 200);
  }
  // One generation asked: the other's request never goes out.
  for (const std::string& write : device_->Writes()) {
    if (c.askGeneration == 2) {
      EXPECT_EQ(write.find("AT"), std::string::npos);
    }
    if (c.askGeneration == 1) {
      EXPECT_EQ(write.find('\xFF'), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, DetectOnVirtualTime,
    ::testing::Values(
        Case{"gen1_150ms_late", 1, 38400, 150, 0, 0, 38400},
        Case{"gen2_150ms_late", 2, 57600, 150, 0, 0, 57600},
        Case{"gen1_late_beyond_patience", 1, 38400, 150, 0, 100, 0},
        // 9600 is tried second: its answer comes while 38400 is tried.
        Case{"gen1_300ms_late_not_taken_for_the_next_rate", 1, 9600, 300, 0, 0, 0},
        Case{"gen2_300ms_late_not_taken_for_the_next_rate", 2, 9600, 300, 0, 0, 0},
        Case{"gen1_300ms_late_with_more_patience", 1, 9600, 300, 0, 450, 9600},
        Case{"gen2_300ms_late_with_more_patience", 2, 9600, 300, 0, 450, 9600},
        // 30 ms between bytes: a 15-byte answer takes longer than the first wait.
        Case{"gen1_a_byte_every_30ms", 1, 19200, 0, 30, 0, 19200},
        Case{"gen2_a_byte_every_30ms", 2, 9600, 0, 30, 0, 9600},
        // Garbage back at every rate tried before its own.
        Case{"gen1_garbled_echo_at_the_wrong_rates", 1, 1200, 0, 0, 0, 1200, true},
        Case{"silent", 1, 0, 0, 0, 0, 0},
        // The letters of the first generation's probe go out
        // when the binary answer is late; the parser that took
        // them for a frame header is asked again after its
        // frame time-out.
        Case{"gen2_strict_length", 2, 57600, 0, 0, 0, 57600, false, true},
        Case{"gen2_strict_length_150ms_late", 2, 57600, 150, 0, 0, 57600, false, true},
        Case{"gen2_strict_length_at_1200", 2, 1200, 150, 0, 0, 1200, false, true},
        Case{"gen2_strict_length_alone", 2, 38400, 150, 0, 0, 38400, false, true, 0, 2},
        Case{"gen2_strict_length_not_asked", 2, 38400, 0, 0, 0, 0, false, true, 0, 1},
        // Deaf to a command that follows noise closely, as the
        // probe follows the binary request.
        Case{"gen1_quiet_gap", 1, 38400, 0, 0, 0, 38400, false, false, 1},
        Case{"gen1_quiet_gap_at_1200", 1, 1200, 150, 0, 0, 1200, false, false, 9},
        Case{"gen1_quiet_gap_150ms_late", 1, 57600, 150, 0, 0, 57600, false, false, 1},
        Case{"gen1_quiet_gap_alone", 1, 9600, 0, 0, 0, 9600, false, false, 50, 1},
        Case{"gen1_silent_not_asked", 1, 0, 0, 0, 0, 0, false, false, 0, 2}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace vantrel
