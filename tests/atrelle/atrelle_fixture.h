#pragma once
// Atrelle headless: a fresh application on a virtual clock with the three
// forms, a private configuration folder and device tree (so no real port of
// this machine is listed), and a first-generation adapter in process behind
// a COM name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Atrelle/Unit1.h"
#include "Atrelle/Unit2.h"
#include "Atrelle/Unit3.h"
#include "comm/testing/backend.h"
#include "emulator/gen1_adapter.h"
#include "emulator/in_process_device.h"
#include "support/config_folder.h"

namespace atrelle::testing {

class AtrelleWindow : public ::testing::Test {
 public:
  void SetUp() override {
    config_.emplace();
    app_ = std::make_unique<vcl::TApplication>();
    vcl::Application = app_.get();
    app_->scheduler().SetClock(&clock_);
    app_->CreateForm(serialForm);
    app_->CreateForm(progressForm);
    app_->CreateForm(Form3);
    form = serialForm;
    form->Show();  // as Run shows the main form
  }

  void TearDown() override {
    app_.reset();
    vcl::Application = nullptr;
    serialForm = form = nullptr;
    progressForm = nullptr;
    Form3 = nullptr;
    for (const std::string& name : registered_) comm::UnregisterInProcessDevice(name);
    config_.reset();
  }

  // A first-generation adapter on COM<com>, on the test's virtual clock;
  // edPort is pointed at it.
  emulator::Gen1Adapter& Plug(emulator::Quirks quirks = {}, emulator::Gen1Settings settings = {},
                              int com = 7) {
    const std::string name = "COM" + std::to_string(com);
    device = emulator::RegisterInProcessAdapter(
        name, std::make_unique<emulator::Gen1Adapter>(std::move(quirks), std::move(settings)),
        [this] { return clock_.NowMs(); });
    registered_.push_back(name);
    form->edPort->SetText(std::to_string(com));
    return device->as<emulator::Gen1Adapter>();
  }
  emulator::Gen1Adapter& adapter() { return device->as<emulator::Gen1Adapter>(); }

  vcl::Scheduler& sched() { return app_->scheduler(); }
  vcl::TApplication& app() { return *app_; }
  void Advance(std::int64_t ms) {
    sched().Advance(ms);
    if (device) device->ClockAdvanced();
  }
  vcl::TColor Lamp() const { return form->shStatus->Brush().Color; }

  // Every write the program made since `from`.
  std::vector<std::string> Writes(size_t from = 0) const {
    std::vector<std::string> all = device->Writes();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  size_t WriteCount() const { return device->Writes().size(); }
  long CountOf(const std::string& command) const {
    auto all = device->Writes();
    return std::count(all.begin(), all.end(), command);
  }

  // CONNECT, then ticks until the device panel is up (bounded).
  void ConnectAndReadOut() {
    form->btnConnect->Click();
    for (int i = 0; i < 100 && Lamp() != vcl::clGreen; ++i) Advance(100);
    ASSERT_EQ(Lamp(), vcl::clGreen) << "read-out did not complete";
  }

  vcl::VirtualClock clock_;
  std::unique_ptr<vcl::TApplication> app_;
  TserialForm* form = nullptr;
  std::shared_ptr<emulator::InProcessAdapter> device;

 private:
  std::optional<registry::testing::ConfigFolder> config_;
  std::vector<std::string> registered_;
};

}  // namespace atrelle::testing
