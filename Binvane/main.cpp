// Binvane's entry point: the application, its widget set, the main window.
#include <optional>

#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "project/version.h"
#include "vcl/ProgramOptions.h"
#include "vcl/WidgetSet.h"

namespace {

constexpr const char* kUsage = R"(usage: binvane [--help | --version] [Qt options]

Sets up a second-generation Bluetooth serial adapter (one that speaks binary
frames) on a serial port: choose its COM port and baud rate and Connect, then
read and save one group of settings at a time.

  --help, -h   show this text and end
  --version    show the version and end

Qt's own options (such as -platform NAME) go to Qt. VANTREL_TRACE=FILE writes
a trace of every port operation to FILE. The last port and baud rate are kept
in ${XDG_CONFIG_HOME:-$HOME/.config}/vantrel/HKCU.reg. More in binvane(1).
)";

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status =
          vcl::AnswerProgramOptions(argc, argv, kUsage, project::VersionLine("binvane")))
    return *status;
  vcl::TApplication application;
  vcl::Application = &application;
  try {
    application.SetWidgetSet(vcl::CreateChosenWidgetSet(argc, argv));
    application.SetIconName("io.github.vantrel.Binvane");
    application.Initialize();
    application.SetTitle("Serial Adapter Configuration Utility(V2.0)");
    // Until here nothing is open and the start-up only reads, so a signal
    // ends the process at once instead of waiting for the hive's load.
    application.CreateForm(Form1);
    // From now on as closing the window would: the reader ended, the port
    // put back and released. The hive file is written whole between two
    // handlers.
    application.EndOnSignals([](int) {
      if (SerialPort) SerialPort->Close();
    });
    application.Run();
  } catch (const vcl::Exception& e) {
    application.ShowException(e);
  }
  // What the end of the process would release: the reader must not outlive
  // the application object it posts to.
  if (SerialPort) SerialPort->Close();
  return 0;
}
