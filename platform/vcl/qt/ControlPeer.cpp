#include "ControlPeer.h"

#include <QGuiApplication>
#include <QSignalBlocker>

#include "FormPeer.h"
#include "QtText.h"
#include "vcl/Forms.h"

namespace vcl::qt {

ControlPeer::ControlPeer(TControl* control, QWidget* widget)
    : control_(control), widget_(widget), nativeFocus_(widget->focusPolicy()) {
  control->SetPeer(static_cast<void*>(this));
}

ControlPeer::~ControlPeer() {
  // The widget went first (its parent widget was deleted): the control lives on headless.
  if (control_ && control_->Peer() == static_cast<void*>(this)) control_->SetPeer(nullptr);
  NoteScreenChanged();
}

ControlPeer* ControlPeer::OfWidget(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (auto* peer = dynamic_cast<ControlPeer*>(w)) return peer;
  }
  return nullptr;
}

void ControlPeer::Push(Prop what) {
  if (!control_) return;
  ++pushDepth_;
  {
    const QSignalBlocker block(widget_);
    if (what == Prop::Hint) {
      PushHint();
    } else {
      PushProp(what);
    }
  }
  --pushDepth_;
  NoteScreenChanged();
  // What Tab, the focus and screen readers may reach follows from these.
  // (A label's caption names the input beside it; an input's own text names nothing.)
  const bool label = !dynamic_cast<TWinControl*>(control_);
  const bool affects = what == Prop::Bounds || what == Prop::Visible || what == Prop::TabStop ||
                       what == Prop::TabOrder || (what == Prop::Caption && label);
  if (affects) {
    if (auto* form = dynamic_cast<FormPeer*>(Of(control_->ParentForm()))) form->ScheduleRefresh();
  }
}

namespace {
// A windowed control outside its parents' area is never seen.
bool Reachable(const TControl* c) {
  return !dynamic_cast<const TWinControl*>(c) || dynamic_cast<const TCustomForm*>(c) ||
         c->InsideParents();
}
}  // namespace

void ControlPeer::PushReach() {
  auto* wc = dynamic_cast<TWinControl*>(control_);
  if (!wc || dynamic_cast<TCustomForm*>(wc)) return;
  ++pushDepth_;
  {
    const QSignalBlocker block(widget_);
    Qt::FocusPolicy policy = nativeFocus_;
    // Not a stop, or out of sight: no keyboard focus at all, not even by a click,
    // so nothing typed can land in it.
    if (!wc->TabStop() || !Reachable(wc)) policy = Qt::NoFocus;
    if (widget_->focusPolicy() != policy) widget_->setFocusPolicy(policy);
    PushVisible();
  }
  --pushDepth_;
}

void ControlPeer::PushAll() {
  Push(Prop::Font);
  Push(Prop::Color);
  for (Prop p : OwnProps()) Push(p);
  Push(Prop::Bounds);
  Push(Prop::Enabled);
  Push(Prop::Visible);
  Push(Prop::Hint);
}

void ControlPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Bounds:
      PushBounds();
      break;
    case Prop::Visible:
      PushVisible();
      break;
    case Prop::Enabled:
      widget_->setEnabled(control_->Enabled());
      break;
    case Prop::Color:
      PushColor();
      break;
    case Prop::Font:
      PushFont();
      break;
    case Prop::Repaint:
      widget_->update();
      break;
    default:
      break;
  }
}

void ControlPeer::PushBounds() {
  widget_->setGeometry(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

void ControlPeer::PushVisible() { widget_->setVisible(control_->Visible() && Reachable(control_)); }

void ControlPeer::PushFont() {
  widget_->setFont(ToQFont(control_->Font()));
  SetForeground(widget_, control_->Font().Color);
}

void ControlPeer::PushHint() { widget_->setToolTip(PlainRichText(control_->Hint())); }

QString PlainRichText(const String& text) {
  if (text.empty()) return {};
  return "<p style='white-space:pre'>" + ToQString(text).toHtmlEscaped().replace('\n', "<br>") +
         "</p>";
}

QString PlainTitle(const String& text) {
  return ToQString(text).replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QString ShownTitle(const QWidget* window) {
  return window->windowTitle().replace(QLatin1String("[*][*]"), QLatin1String("[*]"));
}

void Deliver(const std::function<void()>& fn) {
  DeliverOrRun(fn);
  NoteScreenChanged();
}

QWidget* ShownWidget(const TControl* control) {
  ControlPeer* peer = ControlPeer::Of(control);
  return peer && peer->widget()->isVisible() ? peer->widget() : nullptr;
}

void BringToFront(QWidget* window) {
  // The offscreen platform cannot raise a window.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) window->raise();
  window->activateWindow();
}

void SetBackground(QWidget* w, TColor color, QPalette::ColorRole role) {
  QPalette pal = w->palette();
  pal.setColor(role, ToQColor(color));
  w->setPalette(pal);
  if (role == QPalette::Window) w->setAutoFillBackground(true);
}

void SetForeground(QWidget* w, TColor color) {
  QPalette pal = w->palette();
  const QColor c = ToQColor(color);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Active, role, c);
    pal.setColor(QPalette::Inactive, role, c);
  }
  w->setPalette(pal);
}

}  // namespace vcl::qt
