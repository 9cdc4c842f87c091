#include "FormPeer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include "QtText.h"

namespace vcl::qt {

FormPeer::FormPeer(TCustomForm* form) : QWidget(nullptr), ControlPeer(form, this) {
  setAttribute(Qt::WA_QuitOnClose, false);  // the model decides when the program ends
}

Qt::WindowFlags FormPeer::FlagsFor(TBorderStyle style, TBorderIcons icons) {
  Qt::WindowFlags flags = Qt::Window;
  if (style == TBorderStyle::bsNone) return flags | Qt::FramelessWindowHint;
  if (style == TBorderStyle::bsToolWindow || style == TBorderStyle::bsSizeToolWin) flags = Qt::Tool;
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  // Without the system menu the title bar carries no buttons at all.
  if (icons & biSystemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const bool dialog = style == TBorderStyle::bsDialog || flags.testFlag(Qt::Tool);
    if (!dialog && (icons & biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (!dialog && (icons & biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    if (dialog && (icons & biHelp)) flags |= Qt::WindowContextHelpButtonHint;
  }
  return flags;
}

void FormPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Caption:
      setWindowTitle(ToQString(form()->Caption()));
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

void FormPeer::ApplyFlags() {
  const Qt::WindowFlags flags = FlagsFor(form()->BorderStyle(), form()->BorderIcons());
  if (flags == windowFlags()) return;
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
  const int w = form()->Width(), h = form()->Height();
  const TBorderStyle style = form()->BorderStyle();
  const bool fixed = style == TBorderStyle::bsDialog || style == TBorderStyle::bsSingle ||
                     style == TBorderStyle::bsToolWindow || style == TBorderStyle::bsNone;
  if (fixed) {
    setFixedSize(w, h);
    return;
  }
  // The model applies the constraints itself; these tell the window manager.
  const TSizeConstraints& c = form()->Constraints();
  setMinimumSize(c.MinWidth, c.MinHeight);
  setMaximumSize(c.MaxWidth > 0 ? c.MaxWidth : QWIDGETSIZE_MAX,
                 c.MaxHeight > 0 ? c.MaxHeight : QWIDGETSIZE_MAX);
  resize(w, h);
}

void FormPeer::PushBounds() {
  ApplySize();
  // Once shown, the window stays where the user put it unless code moves it.
  const QPoint model(form()->Left(), form()->Top());
  if (!placed_) {
    Place();
  } else if (model != modelPos_) {
    move(model);
  }
  modelPos_ = model;
}

void FormPeer::Place() {
  const TPosition p = form()->Position();
  if (p == TPosition::poDesktopCenter || p == TPosition::poScreenCenter ||
      p == TPosition::poMainFormCenter) {
    QRect area = screen() ? screen()->availableGeometry() : QRect();
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    if (p == TPosition::poMainFormCenter && main != form()) {
      if (QWidget* shown = ShownWidget(main)) area = shown->geometry();
    }
    move(area.x() + (area.width() - form()->Width()) / 2,
         area.y() + (area.height() - form()->Height()) / 2);
  } else if (p == TPosition::poDesigned) {
    move(form()->Left(), form()->Top());
  }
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
  // A modal form blocks every other window of the program, as ShowModal does.
  setWindowModality(form()->Modal() ? Qt::ApplicationModal : Qt::NonModal);
  if (!placed_) {
    Place();
    placed_ = true;
  }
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
  // The model decides (OnClose); it hides or frees the form itself.
  e->ignore();
  if (!control()) return;
  TCustomForm* f = form();
  Deliver([f] { f->Close(); });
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
  const QSize want(form()->Width(), form()->Height());
  if (e->size() == want) return;
  // The user dragged the frame: the model runs OnCanResize and the
  // constraints, and the window takes whatever size it settles on.
  TCustomForm* f = form();
  const QSize got = e->size();
  Deliver([f, got] { f->SetBounds(f->Left(), f->Top(), got.width(), got.height()); });
  if (control() && size() != QSize(form()->Width(), form()->Height())) Push(Prop::Bounds);
}

void FormPeer::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  NoteScreenChanged();
}

}  // namespace vcl::qt
