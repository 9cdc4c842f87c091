// Binvane's receive path on whatever the line delivers: blocks of any split
// fed to the reassembler and the dispatcher of the main window, with the
// frame time-out running on the virtual clock and the user choosing groups
// in between.
#include <memory>
#include <string>

#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "fuzz_input.h"
#include "private_config.h"
#include "vcl/Scheduler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UsePrivateConfig();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  vcl::VirtualClock clock;
  vcl::Application = new vcl::TApplication;
  vcl::Application->scheduler().SetClock(&clock);
  vcl::Application->MessageBoxHook = [](const vcl::MessageBoxRequest& r) {
    return (r.flags & 0xF) == vcl::MB_YESNO ? vcl::IDYES : vcl::IDOK;
  };
  vcl::Application->CreateForm(Form1);

  for (int steps = 0; !in.Empty() && steps < 500; ++steps) {
    const uint8_t step = in.Byte();
    switch (step % 4) {
      case 0:
      case 1: {
        std::string block = in.Piece();
        ReceiveBytes(reinterpret_cast<const uint8_t*>(block.data()),
                     static_cast<uint32_t>(block.size()), Form1);
        vcl::Application->ProcessMessages();
        break;
      }
      case 2:
        vcl::Application->scheduler().Advance((step >> 2) * 40);
        break;
      case 3:
        if (Form1->ListBox2->Items().Count() > 0) {
          Form1->ListBox2->SetItemIndex((step >> 2) % Form1->ListBox2->Items().Count());
          Form1->ListBox2Click(Form1->ListBox2);
        }
        break;
    }
  }
  // The window owns what it received: gone with it, nothing into the next run.
  delete vcl::Application;
  vcl::Application = nullptr;
  Form1 = nullptr;
  return 0;
}
