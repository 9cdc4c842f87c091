/*
 * Runs the life of a form: its frame and size limits, showing, hiding and closing, the modal loop,
 * and the keys that move the focus or press a button. Size changes pass through SetBounds, where
 * the handler and then the limits have their say. Show creates the peers when needed and then
 * activates the form, and the application object holds which form is active. While a form loads,
 * the resize handlers stay silent. Work that could outlive the current handler, such as freeing
 * the form, is posted to the message loop.
 */
#include "vcl/Forms.h"

#include <algorithm>
#include <memory>

#include "vcl/StdCtrls.h"
#include "vcl/WidgetSet.h"

namespace vcl {

namespace {
// The first button that `pred` takes and the keyboard could press now.
template <class Pred>
TButtonControl* FindButton(const TWinControl* root, Pred pred) {
  // Depth first in control order: a button is tested before the controls after it, and a container
  // is searched fully before its next sibling. The first match wins when several buttons qualify.
  for (int i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    if (auto* b = dynamic_cast<TButtonControl*>(c); b && pred(b) && b->CanFocus()) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TButtonControl* found = FindButton(w, pred)) return found;
  }
  return nullptr;
}

// A limit of zero or less means no limit. With min 100 and max 0, 80 becomes 100 and 5000 stays.
void ConstrainDimension(int& v, int min, int max) {
  if (min > 0 && v < min)
    v = min;
  else if (max > 0 && v > max)
    v = max;
}
}  // namespace

// The form may be destroyed before the posted work runs, so its pointer is first looked up among
// the application's forms and the work is dropped when it is gone. Without an application object
// there is no queue, and the work runs at once.
void RunSoon(TCustomForm* form, std::function<void()> work) {
  if (!Application) return work();
  Application->Post([form, work = std::move(work)] {
    const auto& forms = Application->Forms();
    if (std::find(forms.begin(), forms.end(), form) != forms.end()) work();
  });
}

// ---- TCustomForm ----

TFrameMetrics FrameMetrics(TBorderStyle style) {
  // Windows' classic metrics at 96 dpi: SM_CYCAPTION 23 (22 and the line
  // under it), SM_CXFIXEDFRAME 3 (a caption without a sizing frame: single
  // and dialog), SM_CXSIZEFRAME 4; tool windows take SM_CYSMCAPTION, 17.
  switch (style) {
    case TBorderStyle::bsNone:
      return {0, 0};
    case TBorderStyle::bsSingle:
    case TBorderStyle::bsDialog:
      return {3, 23};
    case TBorderStyle::bsSizeable:
      return {4, 23};
    case TBorderStyle::bsToolWindow:
      return {3, 17};
    case TBorderStyle::bsSizeToolWin:
      return {4, 17};
  }
  return {};
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetParentFont(false);
}

TCustomForm::~TCustomForm() {
  // Children go while the form is still whole: their destructors look at it.
  DestroyComponents();
  if (Application) Application->RemoveForm(this);
}

void TCustomForm::SetBorderStyle(TBorderStyle s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  Changed(Prop::BorderStyle);
  // A negative stored size means none was given. Setting the client size again recomputes the
  // outer size for the new frame, so BorderStyle may come before or after ClientWidth in the text.
  if (Loading()) {
    // The stored client size stays the client size under the new frame.
    if (storedClientWidth_ >= 0) SetClientWidth(storedClientWidth_);
    if (storedClientHeight_ >= 0) SetClientHeight(storedClientHeight_);
    return;
  }
  // The outer size stays; the client area the children share changes.
  AlignControls();
}

void TCustomForm::SetClientWidth(int w) {
  if (Loading()) storedClientWidth_ = w;
  SetWidth(OuterSize(w, 0).cx);
}

void TCustomForm::SetClientHeight(int h) {
  if (Loading()) storedClientHeight_ = h;
  SetHeight(OuterSize(0, h).cy);
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == borderIcons_) return;
  borderIcons_ = icons;
  Changed(Prop::BorderIcons);
}

void TCustomForm::SetConstraints(const TSizeConstraints& c) {
  // With limits 200 to 300, a new maximum of 150 pulls the minimum down to 150, and a new minimum
  // of 400 pushes the maximum up to 400. When both change and conflict, the maximum wins, as it is
  // handled first.
  TSizeConstraints n = c;
  // As the library's constraint setters: a new limit drags the opposite one.
  if (n.MaxWidth != constraints_.MaxWidth && n.MaxWidth > 0 && n.MaxWidth < n.MinWidth)
    n.MinWidth = n.MaxWidth;
  if (n.MinWidth != constraints_.MinWidth && n.MaxWidth > 0 && n.MinWidth > n.MaxWidth)
    n.MaxWidth = n.MinWidth;
  if (n.MaxHeight != constraints_.MaxHeight && n.MaxHeight > 0 && n.MaxHeight < n.MinHeight)
    n.MinHeight = n.MaxHeight;
  if (n.MinHeight != constraints_.MinHeight && n.MaxHeight > 0 && n.MinHeight > n.MaxHeight)
    n.MaxHeight = n.MinHeight;
  if (n == constraints_) return;
  constraints_ = n;
  Changed(Prop::Constraints);
  int w = Width(), h = Height();
  ConstrainDimension(w, n.MinWidth, n.MaxWidth);
  ConstrainDimension(h, n.MinHeight, n.MaxHeight);
  if (w != Width() || h != Height()) {
    // Goes to the base class directly, so OnCanResize is not asked: new limits apply even where
    // the handler would refuse the size.
    TWinControl::SetBounds(Left(), Top(), w, h);
    if (OnResize && !Loading()) OnResize(this);
  }
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  // The handler comes first and the limits after it, so a size the handler chose still ends within
  // them. A refusal drops the whole call, the move to a new place included.
  bool resize = true;
  if (OnCanResize && !Loading()) OnCanResize(this, width, height, resize);
  if (!resize) return;
  ConstrainDimension(width, constraints_.MinWidth, constraints_.MaxWidth);
  ConstrainDimension(height, constraints_.MinHeight, constraints_.MaxHeight);
  bool resized = width != Width() || height != Height();
  TWinControl::SetBounds(left, top, width, height);
  if (resized && OnResize && !Loading()) OnResize(this);
}

void TCustomForm::EnsurePeers() {
  if (peersCreated_ || !Application || !Application->widgetSet()) return;
  // Set before the call, so that a nested EnsurePeers does not create the peers twice. Without a
  // widget set the flag stays off and a later Show tries again.
  peersCreated_ = true;
  Application->widgetSet()->CreatePeers(this);
}

void TCustomForm::Show() {
  EnsurePeers();
  if (!Visible()) {
    SetVisible(true);
    if (OnShow) OnShow(this);
  }
  Activate();
}

void TCustomForm::Hide() {
  if (!Visible()) return;
  SetVisible(false);
  // Cleared before OnHide, so the handler already finds the form inactive.
  if (Application && Application->activeForm_ == this) Application->activeForm_ = nullptr;
  if (OnHide) OnHide(this);
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || Modal()) throw Exception("Cannot make a visible window modal");
  if (!Application) throw Exception("ShowModal needs the application object");
  TCustomForm* previous = Application->ActiveForm();
  modalResult_ = mrNone;
  ++modalDepth_;
  // Undoes the modal state on every way out, an exception from a handler included. The depth drops
  // before Hide, so OnHide no longer sees a modal form, and the earlier form is activated last,
  // once this one is hidden.
  struct Leave {
    TCustomForm* form;
    TCustomForm* previous;
    ~Leave() {
      --form->modalDepth_;
      form->Hide();
      if (previous && previous != form && previous->Visible()) previous->Activate();
    }
  } leave{this, previous};
  Show();
  for (;;) {
    if (Application->Terminated()) modalResult_ = mrCancel;
    if (modalResult_ != mrNone) {
      // OnClose can veto by setting caNone: the result is cleared and the loop goes on waiting. A
      // terminated application leaves the loop even so.
      TCloseAction action = TCloseAction::caHide;
      if (OnClose) OnClose(this, action);
      if (action != TCloseAction::caNone) break;
      modalResult_ = mrNone;
      if (Application->Terminated()) break;
    }
    // Something other than a modal result hid the form, so the wait ends and counts as cancelled
    // unless a result was set.
    if (!Visible()) {
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      break;
    }
    Application->HandleMessage();
  }
  return modalResult_;
}

void TCustomForm::Close() {
  if (Modal()) {
    modalResult_ = mrCancel;  // the modal loop runs OnClose
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  // Tested before the hide and free cases: once OnClose has not vetoed, the main form ends the
  // program whichever action was chosen.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();  // closing the main form ends the program
    return;
  }
  if (action == TCloseAction::caHide) {
    Hide();
  } else if (action == TCloseAction::caFree) {
    Hide();
    if (Application) {
      TCustomForm* self = this;  // freed once the closing handler has returned
      Application->Post([self] { delete self; });
    }
  }
}

bool TCustomForm::HasSystemMenu() const {
  return (borderIcons_ & biSystemMenu) && borderStyle_ != TBorderStyle::bsNone;
}

bool TCustomForm::CloseRequested() {
  if (!HasSystemMenu()) return false;
  Close();
  return true;
}

// Offers the handler a size of 0 by 0 and takes what it raises that to, then applies the minimum
// limits. A handler that answers 120 with a MinWidth of 200 gives 200.
TSize TCustomForm::MinimumSize() const {
  int w = 0, h = 0;
  bool resize = true;
  // As SetBounds: the handlers are not asked while the form loads.
  if (OnCanResize && !Loading()) OnCanResize(const_cast<TCustomForm*>(this), w, h, resize);
  if (!resize) return {Width(), Height()};  // it takes no size change at all
  w = std::max(w, constraints_.MinWidth);
  h = std::max(h, constraints_.MinHeight);
  return {std::max(w, 0), std::max(h, 0)};
}

namespace {
bool IsTabStop(const TWinControl* c) { return c->TabStop() && c->CanFocus() && c->InsideParents(); }
}  // namespace

std::vector<TWinControl*> TCustomForm::TabStops() const {
  std::vector<TWinControl*> stops;
  for (TWinControl* c : TabList())
    if (IsTabStop(c)) stops.push_back(c);
  return stops;
}

TWinControl* TCustomForm::NextTabStop(const TWinControl* from, bool forward) const {
  // From the control's place in the tab order, even when it is no stop itself.
  const std::vector<TWinControl*> list = TabList();
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  const auto at = std::find(list.begin(), list.end(), from);
  // A control missing from the list starts just outside it: at -1 going forward, so index 0 is
  // tried first, or at n going back, so the last one is.
  std::ptrdiff_t i = at != list.end() ? at - list.begin() : (forward ? -1 : n);
  for (std::ptrdiff_t step = 0; step < n; ++step) {
    i = forward ? i + 1 : i - 1;
    // Wraps both ways; adding n handles the negative remainder. With four controls, 4 becomes 0
    // and -1 becomes 3. The last of the n steps reaches the starting control again, so a sole stop
    // is its own successor.
    i = (i % n + n) % n;
    if (IsTabStop(list[static_cast<size_t>(i)])) return list[static_cast<size_t>(i)];
  }
  return nullptr;
}

bool TCustomForm::Active() const { return Application && Application->ActiveForm() == this; }

void TCustomForm::Activate() {
  if (!Application || Application->activeForm_ == this) return;
  // Recorded before the handler runs, so Active() is already true inside OnActivate and a nested
  // Activate does nothing.
  Application->activeForm_ = this;
  if (OnActivate) OnActivate(this);
}

TButtonControl* TCustomForm::DefaultButton() const {
  return FindButton(this, [](const TButtonControl* b) { return b->Default(); });
}

TButtonControl* TCustomForm::CancelButton() const {
  return FindButton(this, [](const TButtonControl* b) { return b->Cancel(); });
}

// The result tells whether a button took the key. A focused control that is no TButton does not
// take Enter here; the default button gets it.
bool TCustomForm::KeyReturn() {
  // A focused push button takes Enter itself, as on Windows.
  if (auto* focused = dynamic_cast<TButton*>(activeControl_); focused && focused->CanFocus()) {
    focused->Click();
    return true;
  }
  if (TButtonControl* b = DefaultButton()) {
    b->Click();
    return true;
  }
  return false;
}

bool TCustomForm::KeyEscape() {
  if (TButtonControl* b = CancelButton()) {
    b->Click();
    return true;
  }
  return false;
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

}  // namespace vcl
