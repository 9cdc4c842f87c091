// The one place that knows which widget sets exist.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QtWidgetSet.h"

namespace vcl {

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

WidgetSet* CreateWidgetSet(const char* name, int& argc, char** argv) {
  if (name == nullptr || std::strcmp(name, "qt") == 0) {
    // Qt would abort with a core dump; say what is missing instead.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
      std::fprintf(stderr,
                   "%s: no display (DISPLAY is not set); start it from a desktop session or "
                   "under xvfb-run -a\n",
                   argc > 0 ? argv[0] : "program");
      std::exit(1);
    }
    return new qt::QtWidgetSet(argc, argv);
  }
  if (std::strcmp(name, "none") != 0) {
    std::fprintf(stderr, "unknown widget set \"%s\" (known: qt, none); running headless\n", name);
  }
  return nullptr;  // headless: the model alone
}

WidgetSet* CreateChosenWidgetSet(int& argc, char** argv) {
  return CreateWidgetSet(std::getenv("VCL_WIDGETSET"), argc, argv);
}

}  // namespace vcl
