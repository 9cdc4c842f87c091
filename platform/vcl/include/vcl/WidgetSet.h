#pragma once
// The peer side: a small, stateless interface that draws the model and feeds
// input back. The default draws nothing, which is the headless widget set.
#include <cstdint>
#include <functional>
#include <optional>

#include "vcl/Forms.h"

namespace vcl {

class WidgetSet {
 public:
  virtual ~WidgetSet() = default;
  // Creates peers for a form and all its controls, replaying their state.
  virtual void CreatePeers(TCustomForm* form) { (void)form; }
  virtual void DestroyPeer(TControl* control) { (void)control; }
  virtual void Changed(TControl* control, Prop what) { (void)control, (void)what; }
  virtual void ApplicationTitleChanged(const String& title) { (void)title; }
  virtual void ApplicationIconChanged(const String& name) { (void)name; }
  // Shows a box without blocking; calls `answered` with IDOK, IDYES, ... once
  // the user closes it. The application runs its nested loop meanwhile.
  virtual bool OpenMessageBox(const MessageBoxRequest& request, std::function<void(int)> answered) {
    (void)request, (void)answered;
    return false;
  }
  // Native events pending now.
  virtual void ProcessEvents() {}
  // Waits for native input or Wake() for at most `timeoutMs` (for ever when absent).
  virtual void WaitForEvents(std::optional<std::int64_t> timeoutMs) { (void)timeoutMs; }
  virtual void Wake() {}
  // Calls `ready` from the native loop whenever `fd` has something to read;
  // false when the widget set cannot (the application then looks itself).
  virtual bool WatchReadable(int fd, std::function<void()> ready) {
    (void)fd, (void)ready;
    return false;
  }
};

// The widget sets this build offers, by name ("qt", "none"); one factory file.
WidgetSet* CreateWidgetSet(const char* name, int& argc, char** argv);

// The one that VCL_WIDGETSET names ("none" runs without a display), Qt when unset.
WidgetSet* CreateChosenWidgetSet(int& argc, char** argv);

}  // namespace vcl
