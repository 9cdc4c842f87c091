// Binvane's entry point: the application, its widget set, the main window.
#include "SerialCom.h"
#include "Unit1.h"
#include "vcl/WidgetSet.h"

int main(int argc, char** argv) {
  vcl::TApplication application;
  vcl::Application = &application;
  // As closing the window would: the reader ended, the port put back and
  // released. The hive file is written whole between two handlers.
  application.EndOnSignals([](int) {
    if (SerialPort) SerialPort->Close();
  });
  try {
    application.SetWidgetSet(vcl::CreateChosenWidgetSet(argc, argv));
    application.SetIconName("io.github.vantrel.Binvane");
    application.Initialize();
    application.SetTitle("Serial Adapter Configuration Utility(V2.0)");
    application.CreateForm(Form1);
    application.Run();
  } catch (const vcl::Exception& e) {
    application.ShowException(e);
  }
  // What the end of the process would release: the reader must not outlive
  // the application object it posts to.
  if (SerialPort) SerialPort->Close();
  return 0;
}
