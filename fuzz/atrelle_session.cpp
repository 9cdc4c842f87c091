// A whole Atrelle session on the virtual clock, with the adapter's side
// written by the input: every write of the program is answered with the
// next reply the input holds, and between the steps time passes and the
// user presses CONNECT, DISCONNECT, SET or CLOSE or edits a setting.
#include <deque>
#include <memory>
#include <string>

#include "Atrelle/Unit1.h"
#include "Atrelle/Unit2.h"
#include "Atrelle/Unit3.h"
#include "comm/testing/backend.h"
#include "emulator/in_process_device.h"
#include "fuzz_input.h"
#include "private_config.h"
#include "vcl/Scheduler.h"

namespace {

// Answers each request with the next scripted reply, whatever it asked.
class ScriptedAdapter : public emulator::Adapter {
 public:
  explicit ScriptedAdapter(std::deque<std::string>& replies)
      : emulator::Adapter({}), replies_(replies) {}
  void Restart() override {}
  void EndSession() override {}
  int Generation() const override { return 1; }
  size_t PendingBytes() const override { return 0; }
  emulator::LineSetting LineInForce() const override { return {}; }

 protected:
  std::vector<std::string> Process(std::string_view, int64_t) override {
    if (replies_.empty()) return {};
    std::string reply = std::move(replies_.front());
    replies_.pop_front();
    return {reply};
  }
  std::string Noise(std::mt19937&) override { return {}; }

 private:
  std::deque<std::string>& replies_;
};

constexpr char kCom[] = "COM7";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UsePrivateConfig();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  std::deque<std::string> replies;
  vcl::VirtualClock clock;
  auto app = std::make_unique<vcl::TApplication>();
  vcl::Application = app.get();
  app->scheduler().SetClock(&clock);
  app->CreateForm(serialForm);
  app->CreateForm(progressForm);
  app->CreateForm(Form3);
  serialForm->Show();
  auto device = emulator::RegisterInProcessAdapter(kCom, std::make_unique<ScriptedAdapter>(replies),
                                                   [&clock] { return clock.NowMs(); });
  serialForm->edPort->SetText("7");
  serialForm->cbBaudRate->SetItemIndex(in.Byte() % 8);

  for (int steps = 0; !in.Empty() && steps < 200; ++steps) {
    const uint8_t step = in.Byte();
    switch (step % 8) {
      case 0:
      case 1:
      case 2:
        replies.push_back(in.Piece());
        break;
      case 3:
        app->scheduler().Advance((step >> 3) * 25);
        device->ClockAdvanced();
        break;
      case 4:
        if (serialForm->btnConnect->Enabled()) serialForm->btnConnect->Click();
        break;
      case 5:
        if (serialForm->btnDisconnect->Enabled()) serialForm->btnDisconnect->Click();
        break;
      case 6: {
        // SET writes back what changed; CLOSE restarts the adapter and ends.
        vcl::TBitBtn* button = (step >> 3) & 1 ? serialForm->btnClose : serialForm->btnSet;
        if (button->Enabled() && serialForm->gbDevice->Visible()) button->Click();
        break;
      }
      case 7: {
        vcl::TEdit* edits[] = {serialForm->edLocalDN, serialForm->edLocalPC, serialForm->edRemoteBD,
                               serialForm->hUR,       serialForm->hUS,       serialForm->hUP};
        edits[(step >> 3) % 6]->UserSetText(in.Piece(40));
        break;
      }
    }
  }
  app.reset();
  vcl::Application = nullptr;
  serialForm = nullptr;
  progressForm = nullptr;
  Form3 = nullptr;
  comm::UnregisterInProcessDevice(kCom);
  return 0;
}
