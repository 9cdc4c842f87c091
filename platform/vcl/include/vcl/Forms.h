#pragma once
// Forms, the application object, message boxes and the exception box.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Scheduler.h"

namespace vcl {

class TButtonControl;

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;  // TBorderIcon bits
enum class TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStyle { fsNormal, fsStayOnTop };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrClose = 8;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCanResizeEvent =
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

// What the platform of origin (Windows at 96 dpi, classic metrics) takes from
// a window of this border style for its own frame and caption: `frame` on
// every side, `caption` above the client area including the caption's bottom
// line. Width and Height are the client area plus these.
struct TFrameMetrics {
  int frame = 0;
  int caption = 0;
  int ExtraWidth() const { return 2 * frame; }
  int ExtraHeight() const { return caption + 2 * frame; }
};
TFrameMetrics FrameMetrics(TBorderStyle style);

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  const char* ClassName() const override { return "TForm"; }

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  const TSizeConstraints& Constraints() const { return constraints_; }
  void SetConstraints(const TSizeConstraints& c);  // clamps the current size at once
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }

  // Width and Height are the window's outer size as on the platform of
  // origin; the client area is what its frame and caption leave (see
  // FrameMetrics). The peer's window is the client area: whatever frame a
  // window manager draws around it is its own.
  TFrameMetrics Frame() const { return FrameMetrics(borderStyle_); }
  int ClientWidth() const { return std::max(0, Width() - Frame().ExtraWidth()); }
  int ClientHeight() const { return std::max(0, Height() - Frame().ExtraHeight()); }
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  TRect ClientRect() const override { return {0, 0, ClientWidth(), ClientHeight()}; }
  // The outer size for a client area of w x h with this form's frame.
  TSize OuterSize(int w, int h) const {
    return {w + Frame().ExtraWidth(), h + Frame().ExtraHeight()};
  }
  // Runs OnCanResize, applies the constraints, then OnResize.
  void SetBounds(int left, int top, int width, int height) override;

  void Show();
  void Hide();
  // Runs a nested message loop until ModalResult is set or the form is hidden
  // (then mrCancel), then OnClose (caNone keeps it open and clears the
  // result); hides the form, gives activation back and returns the result.
  TModalResult ShowModal();
  bool Modal() const { return modalDepth_ > 0; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  // OnClose decides (default caHide); the main form's close ends the
  // application. On a modal form: ModalResult = mrCancel, the loop closes it.
  void Close();
  // Without a system menu the window has no close command: the window
  // manager's close request (its button, Alt+F4) is refused.
  bool HasSystemMenu() const;
  // The window manager asks to close: Close() when the form has a system
  // menu; false when refused.
  bool CloseRequested();
  // The smallest size the user may give the window: the constraints, and
  // what OnCanResize makes of a request for nothing at all.
  TSize MinimumSize() const;
  // Tab's stops in order: TabStop controls that can take the focus and lie
  // inside their parents. `from` null or not a stop: the first (or last).
  std::vector<TWinControl*> TabStops() const;
  TWinControl* NextTabStop(const TWinControl* from, bool forward) const;
  bool Active() const;
  // Becomes the active form; OnActivate only when it was not already.
  // Show and ShowModal activate; peers call it when the window gets focus.
  void Activate();

  TButtonControl* DefaultButton() const;  // the enabled, showing Default button
  TButtonControl* CancelButton() const;   // the enabled, showing Cancel button
  // Keyboard as the library routes it: Enter presses the default button
  // unless the focus is on another push button, which then takes Enter
  // itself; Esc presses the cancel button. False when no button took it.
  bool KeyReturn();
  bool KeyEscape();
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* c) { activeControl_ = c; }

  TNotifyEvent OnCreate, OnActivate, OnResize, OnShow, OnHide;
  TCloseEvent OnClose;
  TCanResizeEvent OnCanResize;

  // Loads nothing: forms call LoadStoredForm in their constructor, then this
  // runs OnCreate (the library does it after loading).
  void DoCreate();
  // The widget set's window for the form, made at its first Show: a form
  // that start-up creates but does not show costs nothing on screen until
  // then. Whoever needs the window sooner asks for it here.
  void EnsurePeers();

 private:
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = TPosition::poDesigned;
  TSizeConstraints constraints_;
  int pixelsPerInch_ = 96;
  int modalDepth_ = 0;
  TModalResult modalResult_ = mrNone;
  TWinControl* activeControl_ = nullptr;
  bool peersCreated_ = false;
  // A stored form gives its client size; it holds whatever frame the stored
  // border style (read before or after it) gives.
  int storedClientWidth_ = -1, storedClientHeight_ = -1;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// MessageBox flags and results, as the Win32 call takes them.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONERROR = 0x10,
                   MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

struct MessageBoxRequest {
  String text;
  String caption;
  unsigned flags = MB_OK;
  bool owned = true;   // false: the system's box with no owner window
  String detail = {};  // a second, informative line below the text; empty for none
};

class WidgetSet;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  const char* ClassName() const override { return "TApplication"; }

  void Initialize() {}
  const String& Title() const { return title_; }
  void SetTitle(const String& t);
  // The name the desktop knows the program by: its desktop entry and the
  // icon of its windows, looked up among the installed icons.
  const String& IconName() const { return iconName_; }
  void SetIconName(const String& name);

  // Creates a form owned by the application; the first becomes MainForm.
  template <class F>
  void CreateForm(F*& ref) {
    ref = nullptr;
    auto* form = new F(this);
    ref = form;
    AddForm(form);
    form->DoCreate();
  }
  TCustomForm* MainForm() const { return mainForm_; }
  const std::vector<TCustomForm*>& Forms() const { return forms_; }

  // Shows the main form and loops until it closes or Terminate().
  void Run();
  // Dispatches native input and everything due now; handlers may nest.
  void ProcessMessages();
  // One turn of a loop: waits for input, a posted message or the next due
  // timer, then dispatches. On a virtual clock waiting moves time forward.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // SIGINT, SIGTERM and SIGHUP (each unless ignored at start, as under
  // nohup) end the program through `leave`, as its own way out would but
  // without its dialogs: the signal handler only writes to a pipe that the
  // message loop watches (nested loops too), so no handler is cut off
  // half-way (a file half-written); `leave` runs on the GUI thread between
  // handlers, then EndProcess ends the process. Install it before other
  // threads start.
  void EndOnSignals(std::function<void(int signo)> leave);
  // How the process ends after `leave`: by the signal's default action, so
  // whoever started it sees it killed by that signal. Tests replace it.
  std::function<void(int signo)> EndProcess;

  // Posts work to the GUI thread from any thread, without waiting.
  // The work runs through Deliver.
  void Post(std::function<void()> work);
  Scheduler& scheduler() { return scheduler_; }

  // Modal message box: runs a nested loop until it is answered.
  int MessageBox(const String& text, const String& caption, unsigned flags = MB_OK);
  int ShowMessageBox(const MessageBoxRequest& request);
  // Without peers, boxes are answered by this hook (default: IDOK / IDYES),
  // and recorded.
  std::function<int(const MessageBoxRequest&)> MessageBoxHook;
  const std::vector<MessageBoxRequest>& MessageBoxesShown() const { return shownBoxes_; }
  void ClearMessageBoxesShown() { shownBoxes_.clear(); }

  // The exception box: shows the message (caption: the title, MB_ICONERROR),
  // with a full stop added unless it ends in one, as the library does; the
  // program goes on.
  void HandleException(const std::exception& e);
  void ShowException(const std::exception& e);
  // Runs `fn`, sending any exception to HandleException: the one boundary
  // through which peers deliver input and the scheduler runs handlers.
  // Nested calls let exceptions through to the outermost one, so a failing
  // handler aborts the whole event; a message loop starts a new boundary.
  // ClockStalled always passes through.
  void Deliver(const std::function<void()>& fn);

  WidgetSet* widgetSet() const { return widgetSet_; }
  void SetWidgetSet(WidgetSet* ws);  // also makes Post wake its event loop
  TCustomForm* ActiveForm() const { return activeForm_; }

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void WatchEndSignals();
  void CheckEndSignal();
  std::function<void(int signo)> leave_;
  int endSignalFd_ = -1;
  TCustomForm* activeForm_ = nullptr;
  int deliverDepth_ = 0;  // nested Deliver calls let the outermost one catch
  String title_;
  String iconName_;
  TCustomForm* mainForm_ = nullptr;
  std::vector<TCustomForm*> forms_;
  bool terminated_ = false;
  Scheduler scheduler_;
  std::vector<MessageBoxRequest> shownBoxes_;
  WidgetSet* widgetSet_ = nullptr;
};

// The one application object; created by the program (or a test fixture).
extern TApplication* Application;

// Runs `work` once from the message loop, after what is pending now (the
// first window is mapped first), unless `form` is freed by then. For
// start-up work the first window does not need.
void RunSoon(TCustomForm* form, std::function<void()> work);

// Runs a handler as the application delivers one (its exceptions reported
// there), or directly while there is no application.
void DeliverOrRun(const std::function<void()>& fn);

}  // namespace vcl
