// Atrelle's entry point: the application, its widget set and the three forms.
#include <exception>
#include <optional>

#include "Atrelle/Unit1.h"
#include "Atrelle/Unit2.h"
#include "Atrelle/Unit3.h"
#include "project/version.h"
#include "vcl/ProgramOptions.h"
#include "vcl/WidgetSet.h"

namespace {

// The raw string is printed with its line breaks and indentation as typed here.
constexpr const char* kUsage = R"(usage: atrelle [--help | --version] [Qt options]

Sets up a first-generation Bluetooth serial adapter (one that speaks AT...#
commands) on a serial port: type its COM number in the window, CONNECT reads
its settings, SET writes back what you changed, CLOSE restarts it.

  --help, -h   show this text and end
  --version    show the version and end

Qt's own options (such as -platform NAME) go to Qt. VANTREL_TRACE=FILE writes
a trace of every port operation to FILE. COM numbers are kept in
${XDG_CONFIG_HOME:-$HOME/.config}/vantrel. More in atrelle(1).
)";

}  // namespace

int main(int argc, char** argv) {
  // The optional is tested for holding a value, not for being non-zero: a status of 0 ends the
  // program here too, before any application object or window exists.
  if (std::optional<int> status =
          vcl::AnswerProgramOptions(argc, argv, kUsage, project::VersionLine("atrelle")))
    return *status;
  vcl::TApplication application;
  // Code elsewhere reaches the application through this global pointer, so it is set before any
  // form is created; the object itself lives on main's stack.
  vcl::Application = &application;
  // As closing the window would: the port put back and released, without
  // the adapter's restart.
  application.EndOnSignals([](int) {
    // The handler is registered before the forms are created, so a signal during start-up can find
    // serialForm still null.
    if (serialForm) serialForm->ClosePort();
  });
  try {
    application.SetWidgetSet(vcl::CreateChosenWidgetSet(argc, argv));
    application.SetIconName("io.github.vantrel.Atrelle");
    application.Initialize();
    application.CreateForm(serialForm);
    application.CreateForm(progressForm);
    // Form3 reads and writes serialForm's hidden fields when it is activated or confirmed, so
    // serialForm has to exist before that dialog is used.
    application.CreateForm(Form3);
    application.Run();
  } catch (const std::exception& e) {
    application.ShowException(e);
  } catch (...) {
    application.ShowException(vcl::Exception(""));
  }
  // Also reached after a shown exception, so the exit status is 0 then as well.
  return 0;
}
