#include "FormPeer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "QtText.h"
#include "vcl/StdCtrls.h"

namespace vcl::qt {

FormPeer::FormPeer(TCustomForm* form) : QWidget(nullptr), ControlPeer(form, this) {
  setAttribute(Qt::WA_QuitOnClose, false);  // the model decides when the program ends
}

Qt::WindowFlags FormPeer::FlagsFor(TBorderStyle style, TBorderIcons icons, bool dialog) {
  Qt::WindowFlags flags = dialog ? Qt::Dialog : Qt::Window;
  if (style == TBorderStyle::bsNone) return flags | Qt::FramelessWindowHint;
  if (style == TBorderStyle::bsToolWindow || style == TBorderStyle::bsSizeToolWin) flags = Qt::Tool;
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  // Without the system menu the title bar carries no buttons at all.
  if (icons & biSystemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const bool dialogFrame = style == TBorderStyle::bsDialog || flags.testFlag(Qt::Tool);
    if (!dialogFrame && (icons & biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (!dialogFrame && (icons & biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    if (dialogFrame && (icons & biHelp)) flags |= Qt::WindowContextHelpButtonHint;
  }
  return flags;
}

void FormPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Caption:
      setWindowTitle(PlainTitle(form()->Caption()));
      break;
    case Prop::BorderIcons:
    case Prop::BorderStyle:
      ApplyFlags();
      ApplySize();
      break;
    case Prop::Constraints:
      ApplySize();
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

bool FormPeer::IsDialog() const {
  const TCustomForm* f = form();
  return f && f->Modal() && Application && Application->MainForm() != f;
}

void FormPeer::ApplyFlags() {
  const Qt::WindowFlags flags = FlagsFor(form()->BorderStyle(), form()->BorderIcons(), IsDialog());
  if (flags == windowFlags()) return;
  // A shown window takes its new hints in place: the window manager reads
  // them again, and the window keeps its place, stacking and focus. Only a
  // new window type needs a new native window.
  const bool sameType = (flags & Qt::WindowType_Mask) == (windowFlags() & Qt::WindowType_Mask);
  if (isVisible() && windowHandle() && sameType) {
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
    return;
  }
  // Changing the flags of a shown window hides it; show it again where it was.
  const bool shown = isVisible();
  const QPoint at = pos();
  setWindowFlags(flags);
  if (shown) {
    move(at);
    show();
  }
}

void FormPeer::ApplySize() {
  // The widget is the client area; the model's Width and Height include the
  // frame and caption of the platform of origin.
  const TCustomForm* f = form();
  const int w = f->ClientWidth(), h = f->ClientHeight();
  const TBorderStyle style = f->BorderStyle();
  const bool fixed = style == TBorderStyle::bsDialog || style == TBorderStyle::bsSingle ||
                     style == TBorderStyle::bsToolWindow || style == TBorderStyle::bsNone;
  if (fixed) {
    setFixedSize(w, h);
    return;
  }
  // The model applies the constraints and OnCanResize itself; these tell the
  // window manager, so that a drag of the frame stops where the model would.
  const TSizeConstraints& c = f->Constraints();
  const TSize min = f->MinimumSize();
  const TSize extra = f->OuterSize(0, 0);
  const auto client = [](int outer, int frame) { return std::max(0, outer - frame); };
  setMinimumSize(client(min.cx, extra.cx), client(min.cy, extra.cy));
  setMaximumSize(c.MaxWidth > 0 ? client(c.MaxWidth, extra.cx) : QWIDGETSIZE_MAX,
                 c.MaxHeight > 0 ? client(c.MaxHeight, extra.cy) : QWIDGETSIZE_MAX);
  resize(w, h);
}

void FormPeer::PushBounds() {
  ApplySize();
  // Once shown, the window stays where the user put it unless code moves it.
  const QPoint model(form()->Left(), form()->Top());
  if (!placed_) {
    Place();
  } else if (model != modelPos_) {
    MoveOuterTo(model);
  }
  modelPos_ = model;
}

void FormPeer::MoveOuterTo(const QPoint& outer) {
  // Left and Top are the outer corner, where the frame begins: a window
  // manager's frame goes there (Qt's move() places the frame), and without
  // one the window itself. Placing the client area instead (setGeometry)
  // makes openbox keep a window maximised that asked to be restored.
  move(outer);
}

void FormPeer::Place() {
  const TPosition p = form()->Position();
  const QSize outer(form()->Width(), form()->Height());
  if (p == TPosition::poDesktopCenter || p == TPosition::poScreenCenter ||
      p == TPosition::poMainFormCenter) {
    QRect area = screen() ? screen()->availableGeometry() : QRect();
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    if (p == TPosition::poMainFormCenter && main != form()) {
      if (QWidget* shown = ShownWidget(main)) area = shown->frameGeometry();
    }
    MoveOuterTo({area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2});
  } else if (p == TPosition::poDesigned) {
    // A stored place from a larger screen, or a larger scale factor, would
    // leave part of the window off the screen: move it on, keeping the
    // top-left corner (the title bar) visible when it is larger than the screen.
    const QPoint at(form()->Left(), form()->Top());
    QScreen* on = QGuiApplication::screenAt(at);
    if (!on) on = screen();
    if (!on) {
      MoveOuterTo(at);
      return;
    }
    MoveOuterTo(OnScreen(QRect(at, outer), on->availableGeometry()));
    keepFrameOnScreen_ = true;  // the frame adds to it once a window manager draws one
  }
}

QPoint FormPeer::OnScreen(const QRect& r, const QRect& area) {
  return {std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())),
          std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height()))};
}

void FormPeer::KeepFrameOnScreen() {
  // Once: as soon as the window manager has framed the window, its title
  // bar and borders are known and must fit as well.
  if (!keepFrameOnScreen_ || !isVisible() || frameGeometry() == geometry() || !screen()) return;
  keepFrameOnScreen_ = false;
  const QRect frame = frameGeometry();
  const QPoint to = OnScreen(frame, screen()->availableGeometry());
  if (to != frame.topLeft()) move(to);
}

void FormPeer::PushVisible() {
  if (!form()->Visible()) {
    const bool wasActive = isActiveWindow();
    hide();
    // Without a window manager nobody hands the focus on: give it to
    // another shown form, the main form first.
    if (wasActive && Application) {
      std::vector<TCustomForm*> candidates;
      if (Application->MainForm()) candidates.push_back(Application->MainForm());
      for (TCustomForm* f : Application->Forms()) candidates.push_back(f);
      for (TCustomForm* f : candidates) {
        QWidget* shown = f != form() ? ShownWidget(f) : nullptr;
        if (shown) {
          shown->activateWindow();
          break;
        }
      }
    }
    return;
  }
  if (isVisible()) return;
  // A modal form blocks every other window of the program, as ShowModal does,
  // and stays above the main window: the window manager is told it belongs to
  // it, so a click on the blocked window does not bury the one that blocks it.
  ApplyFlags();  // a dialog while shown modally, a window of its own otherwise
  setWindowModality(form()->Modal() ? Qt::ApplicationModal : Qt::NonModal);
  QWidget* owner = IsDialog() ? ShownWidget(Application->MainForm()) : nullptr;
  winId();  // the native window, to name its owner before it maps
  if (windowHandle())
    windowHandle()->setTransientParent(owner && owner->windowHandle() ? owner->windowHandle()
                                                                      : nullptr);
  if (!placed_) {
    Place();
    placed_ = true;
  }
  RefreshNow();
  FocusFirstStop();
  show();
  BringToFront(this);
}

void FormPeer::PushColor() { SetBackground(this, form()->Color()); }

bool FormPeer::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && control() && !form()->Active()) {
    TCustomForm* f = form();
    Deliver([f] { f->Activate(); });
  }
  return QWidget::event(e);
}

void FormPeer::closeEvent(QCloseEvent* e) {
  // The model decides (OnClose); it hides or frees the form itself. A form
  // without a system menu has no close command: the window manager's close
  // button and Alt+F4 are refused.
  e->ignore();
  if (!control()) return;
  TCustomForm* f = form();
  Deliver([f] { f->CloseRequested(); });
}

void FormPeer::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange || !control()) return;
  // Some window managers (openbox) ignore the missing maximise button and
  // maximise on request anyway: a form without one goes back to its size.
  const Qt::WindowStates grown = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (!(windowState() & grown) || windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) return;
  QMetaObject::invokeMethod(
      this, [this, grown] { setWindowState(windowState() & ~grown); }, Qt::QueuedConnection);
}

bool FormPeer::focusNextPrevChild(bool next) {
  if (!control()) return QWidget::focusNextPrevChild(next);
  ControlPeer* at = ControlPeer::OfWidget(focusWidget());
  const auto* from = at ? dynamic_cast<const TWinControl*>(at->control()) : nullptr;
  ControlPeer* to = ControlPeer::Of(form()->NextTabStop(from, next));
  if (!to) return false;
  to->widget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void FormPeer::FocusFirstStop() {
  // The window keeps the control that last had the focus while it can
  // still take it; else the focus starts where the tab order starts.
  ControlPeer* at = ControlPeer::OfWidget(focusWidget());
  const auto* current = at ? dynamic_cast<const TWinControl*>(at->control()) : nullptr;
  if (current && current != form() && current->CanFocus() && current->InsideParents()) return;
  if (ControlPeer* first = ControlPeer::Of(form()->NextTabStop(nullptr, true)))
    first->widget()->setFocus(Qt::OtherFocusReason);
}

void FormPeer::ScheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (refreshPending_) RefreshNow();
      },
      Qt::QueuedConnection);
}

namespace {
// The caption of the radio button nearest above `c` in its parent: what
// tells apart two inputs that one label text names (Binvane's two remote
// addresses, one under Master, one under Slave).
QString RadioAbove(const TWinControl* c) {
  const TWinControl* parent = c->Parent();
  const TRadioButton* best = nullptr;
  for (int i = 0; parent && i < parent->ControlCount(); ++i) {
    const auto* r = dynamic_cast<const TRadioButton*>(parent->Controls(i));
    if (r && r->Top() <= c->Top() && (!best || r->Top() > best->Top())) best = r;
  }
  return best ? ToQString(best->Caption()).remove(QLatin1Char('&')).trimmed() : QString();
}
}  // namespace

void FormPeer::RefreshNow() {
  refreshPending_ = false;
  if (!control()) return;
  // Inputs are named by their labels, as a reader announces them; a name
  // the program gave wins.
  std::vector<std::pair<ControlPeer*, QString>> named;
  for (TWinControl* c : form()->TabList()) {
    ControlPeer* peer = ControlPeer::Of(c);
    if (!peer) continue;
    peer->PushReach();
    if (!c->AccessibleName().empty()) continue;
    if (dynamic_cast<TEdit*>(c) || dynamic_cast<TComboBox*>(c) || dynamic_cast<TListBox*>(c)) {
      QStringList names;
      for (const TLabel* label : LabelsFor(c)) names << ToQString(label->Caption()).trimmed();
      named.emplace_back(peer, names.join(QLatin1Char(' ')));
    }
  }
  for (auto& [peer, name] : named) {
    int same = 0;
    for (const auto& other : named) same += other.second == name ? 1 : 0;
    const bool shared = !name.isEmpty() && same > 1;
    QString full = name;
    if (shared) {
      const QString radio = RadioAbove(static_cast<TWinControl*>(peer->control()));
      if (!radio.isEmpty()) full = radio + QLatin1Char(' ') + name;
    }
    if (peer->widget()->accessibleName() != full) peer->widget()->setAccessibleName(full);
  }
}

void FormPeer::keyPressEvent(QKeyEvent* e) {
  // The keypad's Enter carries the keypad modifier; it is still Enter.
  if (control() && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    TCustomForm* f = form();
    bool handled = false;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      Deliver([f, &handled] { handled = f->KeyReturn(); });
    } else if (e->key() == Qt::Key_Escape) {
      Deliver([f, &handled] { handled = f->KeyEscape(); });
    }
    if (handled) return;
  }
  QWidget::keyPressEvent(e);
}

void FormPeer::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  NoteScreenChanged();
  if (pushing() || !control() || !isVisible()) return;
  const QSize want(form()->ClientWidth(), form()->ClientHeight());
  if (e->size() == want) return;
  // The user dragged the frame: the model runs OnCanResize and the
  // constraints on the outer size this client area has, and the window
  // takes whatever size it settles on.
  TCustomForm* f = form();
  const TSize outer = f->OuterSize(e->size().width(), e->size().height());
  Deliver([f, outer] { f->SetBounds(f->Left(), f->Top(), outer.cx, outer.cy); });
  if (control() && size() != QSize(form()->ClientWidth(), form()->ClientHeight()))
    Push(Prop::Bounds);
}

void FormPeer::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  NoteScreenChanged();
  KeepFrameOnScreen();
}

}  // namespace vcl::qt
