#include "ControlPeer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>

#include "FormPeer.h"
#include "QtText.h"
#include "vcl/Forms.h"

namespace vcl::qt {

namespace {
constexpr int kBalloonMs = 6000;
}  // namespace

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
    } else if (what == Prop::BalloonTip) {
      ShowBalloonTip(widget_, ToQString(control_->BalloonTip()));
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
  if (!control_->AccessibleName().empty()) Push(Prop::AccessibleName);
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
    case Prop::AccessibleName:
      widget_->setAccessibleName(ToQString(control_->AccessibleName()));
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

void ControlPeer::PushHint() {
  widget_->setToolTip(PlainRichText(control_->Hint()));
  // A screen reader reads the description as it is, markup and all: the plain text.
  widget_->setAccessibleDescription(ToQString(control_->Hint()));
}

namespace {
// Qt's own tooltip hides at the next key event, the release of the very key
// that was refused among them: this one stays its while, or until the next.
QPointer<QLabel> balloon;

QLabel* BalloonLabel() {
  QPointer<QLabel>& label = balloon;
  if (!label) {
    label = new QLabel(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
    label->setObjectName("vcl_balloon_tip");
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setAutoFillBackground(true);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setMargin(3);
    label->setAttribute(Qt::WA_QuitOnClose, false);
    auto* timer = new QTimer(label);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, label, [l = label.data()] {
      l->hide();
      NoteScreenChanged();
    });
  }
  return label;
}

// Hides the tip when its while is up; it goes with the tip.
QTimer* BalloonTimer() { return BalloonLabel()->findChild<QTimer*>(); }
}  // namespace

void ShowBalloonTip(QWidget* w, const QString& text) {
  if (text.isEmpty() || !w->isVisible()) return;
  QLabel* label = BalloonLabel();
  label->setPalette(QToolTip::palette());
  label->setFont(QToolTip::font());
  label->setText(text);
  label->adjustSize();
  // Below the control, where the typing goes on.
  label->move(w->mapToGlobal(QPoint(0, w->height())));
  label->show();
  label->raise();
  BalloonTimer()->start(kBalloonMs);
  NoteScreenChanged();
}

QString ShownBalloonTip() { return balloon && balloon->isVisible() ? balloon->text() : QString(); }

void HideBalloonTip() {
  if (balloon) balloon->hide();
}

QString PlainRichText(const String& text) { return PlainRichText(ToQString(text)); }

QString PlainRichText(const QString& text) {
  if (text.isEmpty()) return {};
  return "<p style='white-space:pre'>" + text.toHtmlEscaped().replace('\n', "<br>") + "</p>";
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
