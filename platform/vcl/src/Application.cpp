// TApplication: the message loop, the forms it owns, delivery of handlers
// with their exceptions, the end on signals.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "EndSignals.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WidgetSet.h"

namespace vcl {

// The first TApplication constructed puts itself here, and only that object clears it again, so
// code that can run without an application has to test for null.
TApplication* Application = nullptr;

// With no application there is no boundary to catch anything, so an exception from fn goes
// straight to the caller.
void DeliverOrRun(const std::function<void()>& fn) {
  if (Application)
    Application->Deliver(fn);
  else
    fn();
}

TApplication::TApplication() : TComponent(nullptr) {
  if (!Application) Application = this;
}

TApplication::~TApplication() {
  // Left to the base destructor, this would run only after the members, scheduler_ among them,
  // were gone. Application is still set here too, so the destructors of the controls can reach the
  // widget set to destroy their peers.
  DestroyComponents();  // forms and their timers, while the scheduler lives
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const String& t) {
  title_ = t;
  if (widgetSet_) widgetSet_->ApplicationTitleChanged(t);
}

void TApplication::SetIconName(const String& name) {
  iconName_ = name;
  if (widgetSet_) widgetSet_->ApplicationIconChanged(name);
}

void TApplication::SetWidgetSet(WidgetSet* ws) {
  widgetSet_ = ws;
  WatchEndSignals();
  // An icon name chosen before the widget set existed is handed over now.
  if (ws && !iconName_.empty()) ws->ApplicationIconChanged(iconName_);
  // The hook keeps the bare pointer, so the widget set must stay alive until another one, or null,
  // is set here.
  if (ws)
    scheduler_.SetWakeHook([ws] { ws->Wake(); });
  else
    scheduler_.SetWakeHook(nullptr);
}

void TApplication::AddForm(TCustomForm* form) {
  forms_.push_back(form);
  if (!mainForm_) mainForm_ = form;
}

void TApplication::RemoveForm(TCustomForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  // The place stays empty until the next AddForm, whose form then becomes the main form.
  if (mainForm_ == form) mainForm_ = nullptr;
  if (activeForm_ == form) activeForm_ = nullptr;
}

void TApplication::Post(std::function<void()> work) {
  // Deliver wraps the work when it runs, not when it is posted, so an exception from it is
  // reported and does not unwind the loop.
  scheduler_.Post([this, work = std::move(work)] { Deliver(work); });
}

void TApplication::Run() {
  if (mainForm_) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

namespace {
// A message loop is its own delivery boundary: handlers it runs report
// their exceptions there, not to the handler that runs the loop.
struct LoopBoundary {
  int& depth;
  int saved;
  // A handler at depth 1 that calls ProcessMessages drops the depth to 0, so a handler run inside
  // is caught by its own Deliver; the destructor then puts the 1 back, even when an exception
  // leaves the loop.
  explicit LoopBoundary(int& d) : depth(d), saved(d) { depth = 0; }
  ~LoopBoundary() { depth = saved; }
};
}  // namespace

void TApplication::ProcessMessages() {
  CheckEndSignal();
  LoopBoundary boundary(deliverDepth_);
  if (widgetSet_) widgetSet_->ProcessEvents();
  scheduler_.DispatchDue();
}

void TApplication::HandleMessage() {
  // Peers may dispatch input while waiting: that is inside this loop too.
  LoopBoundary boundary(deliverDepth_);
  {
    Clock& clock = scheduler_.clock();
    auto due = scheduler_.NextDue();
    bool ready = scheduler_.HasPosted() || (due && *due <= clock.NowMs());
    if (!ready) {
      if (widgetSet_) {
        std::optional<std::int64_t> timeout;
        // With work due at 1500 and the clock at 1200 the wait is 300 ms. The clock is read anew
        // here and may have passed the due time since the test above, hence the floor of 0. With
        // nothing due the timeout stays empty.
        if (due) timeout = std::max<std::int64_t>(0, *due - clock.NowMs());
        widgetSet_->WaitForEvents(timeout);
      } else {
        clock.WaitUntil(due);
      }
    }
  }
  ProcessMessages();
}

void TApplication::EndOnSignals(std::function<void(int signo)> leave) {
  leave_ = std::move(leave);
  endSignalFd_ = detail::InstallEndSignals();
  WatchEndSignals();
}

// Called from both SetWidgetSet and EndOnSignals, since either may come first; until the signals
// are installed the descriptor is negative and nothing is watched.
void TApplication::WatchEndSignals() {
  if (endSignalFd_ < 0) return;
  scheduler_.realClock().WakeOnReadable(endSignalFd_);
  if (widgetSet_) widgetSet_->WatchReadable(endSignalFd_, [this] { CheckEndSignal(); });
}

void TApplication::CheckEndSignal() {
  const int signo = detail::TakeEndSignal(endSignalFd_);
  if (signo == 0) return;
  if (leave_) {
    // No box after a signal: a failure goes to standard error.
    try {
      leave_(signo);
    } catch (const std::exception& e) {
      fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.what());
    } catch (...) {
    }
  }
  // Death by a signal does not flush stdio, so buffered output is written out first.
  fflush(nullptr);
  if (EndProcess) return EndProcess(signo);
  // With the default action restored, raise ends the process by the signal itself, and the parent
  // process sees that as the cause. If raise returns, SIGTERM (15) gives exit status 143.
  signal(signo, SIG_DFL);
  raise(signo);
  _exit(128 + signo);  // the signal is blocked after all
}

void TApplication::Terminate() {
  terminated_ = true;
  // A loop waiting in the widget set must return before Run can see terminated_.
  if (widgetSet_) widgetSet_->Wake();
}

int TApplication::MessageBox(const String& text, const String& caption, unsigned flags) {
  return ShowMessageBox({text, caption, flags, true});
}

int TApplication::ShowMessageBox(const MessageBoxRequest& request) {
  shownBoxes_.push_back(request);
  if (widgetSet_) {
    // Shared with the callback, so the callback never writes to a dead stack frame. The nested
    // loop keeps events and timers going until the answer is in.
    auto answer = std::make_shared<std::optional<int>>();
    if (widgetSet_->OpenMessageBox(request, [answer](int r) { *answer = r; })) {
      while (!*answer) HandleMessage();
      return **answer;
    }
  }
  if (MessageBoxHook) return MessageBoxHook(request);
  // Only the low four bits choose the buttons, so icon flags do not affect this headless answer.
  return (request.flags & 0xF) == MB_YESNO ? IDYES : IDOK;
}

void TApplication::HandleException(const std::exception& e) { ShowException(e); }

void TApplication::ShowException(const std::exception& e) {
  String text = e.what();
  // The library ends the message with a full stop unless it ends in punctuation.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  String caption = title_.empty() ? String(program_invocation_short_name) : title_;
  const auto* ours = dynamic_cast<const Exception*>(&e);
  ShowMessageBox({text, caption, MB_OK | MB_ICONERROR, true, ours ? ours->Detail() : String()});
}

void TApplication::Deliver(const std::function<void()>& fn) {
  if (deliverDepth_ > 0) {
    fn();  // an outer boundary catches
    return;
  }
  // Leave lowers the depth while the exception unwinds, before a catch block runs, so
  // HandleException works outside this delivery.
  ++deliverDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  };
  try {
    Leave leave{deliverDepth_};
    fn();
  } catch (const ClockStalled&) {
    // Passed on instead of reported: a message box would start another loop waiting on the clock.
    throw;
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception("Unknown exception"));
  }
}

}  // namespace vcl
