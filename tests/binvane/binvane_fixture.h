#pragma once
// The main window on the component model without peers: a fresh application
// on a virtual clock, a private configuration folder (the registry's hive and
// the ports folder), message boxes answered and recorded, and helpers that
// deliver received bytes as the reader thread would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "emulator/gen2_adapter.h"
#include "emulator/in_process_device.h"
#include "support/bytes.h"
#include "support/config_folder.h"

namespace binvane::testing {

class BinvaneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.emplace();
    Start();
  }

  void TearDown() override {
    Stop();
    for (const std::string& name : registered_) comm::UnregisterInProcessDevice(name);
    config_.reset();
  }

  // A start of the program: application, virtual clock, main window.
  void Start() {
    vcl::Application = new vcl::TApplication;
    vcl::Application->scheduler().SetClock(&clock_);
    vcl::Application->MessageBoxHook = [this](const vcl::MessageBoxRequest& r) {
      if (onBox) return onBox(r);
      return (r.flags & 0xF) == vcl::MB_YESNO ? vcl::IDYES : vcl::IDOK;
    };
    vcl::Application->CreateForm(Form1);
    form = Form1;
  }

  // The end of the program: the port released, the window gone.
  void Stop() {
    if (!vcl::Application) return;
    delete SerialPort;
    SerialPort = nullptr;
    delete vcl::Application;
    vcl::Application = nullptr;
    Form1 = form = nullptr;
  }

  // An emulated second-generation adapter behind a COM name, in process.
  std::shared_ptr<emulator::InProcessAdapter> Adapter(const std::string& com,
                                                      emulator::Quirks quirks = {}) {
    registered_.push_back(com);
    return emulator::RegisterInProcessAdapter(com, std::make_unique<emulator::Gen2Adapter>(quirks));
  }

  // What the reader thread hands over, then the GUI thread's turn.
  void Receive(const std::string& bytes) {
    ReceiveBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                 static_cast<uint32_t>(bytes.size()), form);
    vcl::Application->ProcessMessages();
  }

  // Lets the GUI thread run until `done` holds, for at most two seconds of
  // real time (the reader thread works in real time).
  bool PumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      vcl::Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool Connect(const std::string& com, const std::string& baud = "115200") {
    form->rdCOM->SetText(com);
    form->Com_Baud->SetText(baud);
    form->ConnectBtn->Click();
    return SerialPort && SerialPort->IsOpen();
  }

  const std::vector<vcl::MessageBoxRequest>& Boxes() const {
    return vcl::Application->MessageBoxesShown();
  }
  std::string Panel(int i) const { return form->StatusBar1->Panels(i)->Text(); }
  std::string ConfigDir() const { return config_->config(); }
  std::string Home() const { return config_->home(); }

  std::function<int(const vcl::MessageBoxRequest&)> onBox;
  vcl::VirtualClock clock_;
  TForm1* form = nullptr;

 private:
  std::optional<registry::testing::ConfigFolder> config_;
  std::vector<std::string> registered_;
};

}  // namespace binvane::testing
