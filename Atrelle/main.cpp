// Atrelle's entry point: the application, its widget set and the three forms.
#include <exception>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "vcl/WidgetSet.h"

int main(int argc, char** argv) {
  vcl::TApplication application;
  vcl::Application = &application;
  // As closing the window would: the port put back and released, without
  // the adapter's restart.
  application.EndOnSignals([](int) {
    if (serialForm) serialForm->ClosePort();
  });
  try {
    application.SetWidgetSet(vcl::CreateChosenWidgetSet(argc, argv));
    application.SetIconName("io.github.vantrel.Atrelle");
    application.Initialize();
    application.CreateForm(serialForm);
    application.CreateForm(progressForm);
    application.CreateForm(Form3);
    application.Run();
  } catch (const std::exception& e) {
    application.ShowException(e);
  } catch (...) {
    application.ShowException(vcl::Exception(""));
  }
  return 0;
}
