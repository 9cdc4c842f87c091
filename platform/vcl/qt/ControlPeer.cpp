#include "ControlPeer.h"

#include <QGuiApplication>
#include <QSignalBlocker>

#include "QtText.h"
#include "vcl/Forms.h"

namespace vcl::qt {

ControlPeer::ControlPeer(TControl* control, QWidget* widget) : control_(control), widget_(widget) {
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

void ControlPeer::PushVisible() { widget_->setVisible(control_->Visible()); }

void ControlPeer::PushFont() {
  widget_->setFont(ToQFont(control_->Font()));
  SetForeground(widget_, control_->Font().Color);
}

void ControlPeer::PushHint() { widget_->setToolTip(PlainRichText(control_->Hint())); }

QString PlainRichText(const String& text, bool wrap) {
  if (text.empty()) return {};
  return (wrap ? "<p>" : "<p style='white-space:pre'>") +
         ToQString(text).toHtmlEscaped().replace('\n', "<br>") + "</p>";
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
