// The one place that knows which widget sets exist.
#include <cstdio>
#include <cstring>

#include "QtWidgetSet.h"

namespace vcl {

WidgetSet* CreateWidgetSet(const char* name, int& argc, char** argv) {
  if (name == nullptr || std::strcmp(name, "qt") == 0) return new qt::QtWidgetSet(argc, argv);
  if (std::strcmp(name, "none") != 0) {
    std::fprintf(stderr, "unknown widget set \"%s\" (known: qt, none); running headless\n", name);
  }
  return nullptr;  // headless: the model alone
}

}  // namespace vcl
