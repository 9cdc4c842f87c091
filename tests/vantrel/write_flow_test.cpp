// The steps of a write on a held port, against in-process adapters on a
// virtual clock: an adapter that is not the one read gets nothing, a
// first-generation restart that waits is found and done, and one that
// answers at its stored rate as well has nothing waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "emulator/gen1_adapter.h"
#include "emulator/gen2_adapter.h"
#include "emulator/in_process_device.h"
#include "vantrel/WriteFlow.h"

namespace vantrel {
namespace {

// Runs find, read and planned write as one chain over an emulated adapter. Start registers the
// device and opens the link, FindAndRead fills report_, and WritePlanned takes that same report as
// its picture of the adapter and updates it. The tests then judge the report together with the raw
// writes the device recorded, so a step that reports well but sends too much still fails. Both
// ends share now_, which moves when the link waits.
class WriteFlow : public ::testing::Test {
 protected:
  void Start(std::unique_ptr<emulator::Adapter> adapter) {
    device_ = emulator::RegisterInProcessAdapter(kName, std::move(adapter),
                                                 [this] { return now_.load(); });
    // A wait step adds 1 ms to the shared clock and tells the device so, letting replies that
    // depend on time come out during the wait. Timeouts thus cost no real time.
    link_.SetWaitClock({[this] { return now_.load(); },
                        [this] {
                          ++now_;
                          device_->ClockAdvanced();
                        }});
    report_.resolved = comm::ResolvePort(kName);
    report_.port = kName;
    std::string why;
    ASSERT_TRUE(link_.Open(report_.resolved, why)) << why;
  }
  void TearDown() override {
    // The link lets go of the device before its name is withdrawn. This also runs on a link
    // already closed, because one test calls TearDown itself and the framework calls it again.
    link_.Close();
    comm::UnregisterInProcessDevice(kName);
  }
  // The setting commands the host sent since `from` writes.
  std::vector<std::string> SentSince(size_t from) const {
    const std::vector<std::string> writes = device_->Writes();
    // Clamped so that a count past the end gives an empty list instead of an iterator out of
    // range.
    return {writes.begin() + static_cast<long>(std::min(from, writes.size())), writes.end()};
  }

  static constexpr const char* kName = "COM48";
  std::atomic<int64_t> now_{1000};
  std::shared_ptr<emulator::InProcessAdapter> device_;
  AdapterPort link_;
  PortReport report_;
};

TEST_F(WriteFlow, AnAdapterWithAnotherAddressThanTheOneReadGetsNothing) {
  for (int generation : {1, 2}) {
    SCOPED_TRACE(generation);
    if (generation == 1)
      Start(std::make_unique<emulator::Gen1Adapter>());
    else
      Start(std::make_unique<emulator::Gen2Adapter>());
    FindAndRead(link_, 0, 0, report_);
    ASSERT_EQ(report_.status, PortStatus::Ok) << report_.error;
    {
      // Another adapter now answers on the held port.
      auto lock = device_->Lock();
      // Changed under the device's lock, which the closing brace releases before the write below
      // starts talking to it.
      if (generation == 1)
        device_->as<emulator::Gen1Adapter>().settings().BD = "0013EF00FFFF";
      else
        device_->as<emulator::Gen2Adapter>().settings().mac = "0013EF00FFFF";
    }
    // Counted after the read, so just the traffic of WritePlanned is judged.
    const size_t before = device_->Writes().size();
    PortWork work;
    work.assignments = {{"name", "Other", "name"}};
    bool started = false;
    work.starting = [&started](PortReport&) { return started = true; };
    WritePlanned(link_, work, report_);
    EXPECT_EQ(report_.status, PortStatus::AdapterChanged);
    // The error names the new address, so the write must have asked the adapter again rather than
    // trusted the report.
    EXPECT_NE(report_.error.find("0013EF00FFFF"), std::string::npos) << report_.error;
    EXPECT_FALSE(started) << "no ledger line for an adapter that gets nothing";
    // Queries may go out, since the identity check needs them; a write matching either pattern
    // counts as a setting.
    for (const std::string& sent : SentSince(before))
      EXPECT_TRUE(sent.rfind("ATS", 0) != 0 && sent.find("\x07\x1f") == std::string::npos)
          << "a setting went out: " << sent;
    // The next generation registers under the same name, so the first device has to be gone and
    // the report empty.
    TearDown();
    report_ = {};
  }
}

TEST_F(WriteFlow, AManifestRowsAddressMustBeTheAdapters) {
  Start(std::make_unique<emulator::Gen1Adapter>());
  FindAndRead(link_, 1, 115200, report_);
  ASSERT_EQ(report_.status, PortStatus::Ok) << report_.error;
  PortWork work;
  work.assignments = {{"name", "Row", "name"}};
  // Here the adapter is still the one that was read; the row is what disagrees, and that ends in
  // the same status.
  work.rowAddress = "00:13:EF:00:00:01";
  WritePlanned(link_, work, report_);
  EXPECT_EQ(report_.status, PortStatus::AdapterChanged);
  EXPECT_NE(report_.error.find("manifest row"), std::string::npos) << report_.error;
}

TEST_F(WriteFlow, AStoredRateNotInForceIsAPendingRestartThatTheWriteDoes) {
  emulator::Quirks quirks;
  // Answering at 115200 alone while 57600 is stored is what makes the rate pending.
  quirks.onlyBaud = 115200;
  emulator::Gen1Settings settings;
  settings.UR = "57600";  // stored, not yet in force
  Start(std::make_unique<emulator::Gen1Adapter>(quirks, settings));
  FindAndRead(link_, 0, 0, report_);
  ASSERT_EQ(report_.status, PortStatus::Ok) << report_.error;
  EXPECT_EQ(report_.found->baud, 115200);
  EXPECT_EQ(report_.pendingRate, 57600);
  const size_t before = device_->Writes().size();
  PortWork work;
  // The value asked for equals the stored one, so no setting needs sending and the restart is the
  // whole work. With restarts ruled out, nothing is left.
  work.assignments = {{"uart_baud", "57600", "uart_baud"}};  // held already
  ASSERT_TRUE(HasWork(work.assignments, true, report_));
  EXPECT_FALSE(HasWork(work.assignments, false, report_)) << "--no-restart: nothing to do";
  WritePlanned(link_, work, report_);
  EXPECT_EQ(report_.status, PortStatus::Ok) << report_.error;
  EXPECT_EQ(report_.restart, RestartState::Confirmed);
  EXPECT_EQ(report_.pendingRate, 0);
  std::vector<std::string> settingsSent;
  for (const std::string& sent : SentSince(before))
    if (sent.rfind("ATS", 0) == 0 || sent == "ATINI#") settingsSent.push_back(sent);
  // One restart and no ATS command: the stored rate is put in force, not written again.
  EXPECT_EQ(settingsSent, std::vector<std::string>{"ATINI#"});
}

TEST_F(WriteFlow, AnAdapterThatAnswersAtItsStoredRateTooHasNothingWaiting) {
  emulator::Gen1Settings settings;
  settings.UR = "57600";
  // Without onlyBaud the adapter answers at 57600 too, so a stored rate that differs from the
  // found one isn't enough to call a restart pending.
  Start(std::make_unique<emulator::Gen1Adapter>(emulator::Quirks{}, settings));
  FindAndRead(link_, 0, 0, report_);
  ASSERT_EQ(report_.status, PortStatus::Ok) << report_.error;
  EXPECT_EQ(report_.found->baud, 115200);  // the first rate tried
  EXPECT_EQ(report_.pendingRate, 0);
  // Trying the stored rate moves the link off 115200; left there, later commands would go out at
  // another rate than the report says.
  EXPECT_EQ(link_.baud(), 115200) << "the link is back at the rate it was found at";
}

}  // namespace
}  // namespace vantrel
