#pragma once
// The main window on the component model without peers: a fresh application
// on a virtual clock, a private configuration folder (the registry's hive and
// the ports folder), message boxes answered and recorded, and helpers that
// deliver received bytes as the reader thread would.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../bytes.h"
#include "SerialCom.h"
#include "Unit1.h"
#include "emulator/gen2_adapter.h"
#include "emulator/in_process_device.h"
#include "registry/locations.h"

namespace binvane_test {

class BinvaneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/binvane-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    home_ = dir;
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    std::filesystem::create_directories(home_ + "/vantrel/ports");
    std::filesystem::create_directories(home_ + "/sys/class/tty");
    std::filesystem::create_directories(home_ + "/dev");
    // No real serial device of this machine may show up in the lists.
    roots_ = std::make_unique<registry::ScopedRoots>(
        comm::DeviceRoots{home_ + "/vantrel", home_ + "/sys", home_ + "/dev"});
    Start();
  }

  void TearDown() override {
    Stop();
    for (const std::string& name : registered_) comm::UnregisterInProcessDevice(name);
    roots_.reset();
    std::filesystem::remove_all(home_);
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
  std::string ConfigDir() const { return home_ + "/vantrel"; }
  std::string Home() const { return home_; }

  std::function<int(const vcl::MessageBoxRequest&)> onBox;
  vcl::VirtualClock clock_;
  TForm1* form = nullptr;

 private:
  std::string home_;
  std::unique_ptr<registry::ScopedRoots> roots_;
  std::vector<std::string> registered_;
};

}  // namespace binvane_test
