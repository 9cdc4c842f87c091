#include "QtWidgetSet.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QIcon>
#include <climits>

#include "Accessible.h"
#include "AppIcon.h"
#include "ClassicPalette.h"
#include "ComCtrlsPeers.h"
#include "ExtCtrlsPeers.h"
#include "FormPeer.h"
#include "QtText.h"
#include "StdCtrlsPeers.h"

namespace vcl::qt {

namespace {

// A control class this widget set has no peer for still takes its place.
class PlainPeer : public QWidget, public ControlPeer {
 public:
  PlainPeer(TControl* control, QWidget* parent) : QWidget(parent), ControlPeer(control, this) {}
};

constexpr int kGeometryThrottleMs = 25;

// The controls of a widget and of everything inside it let go of their peers.
void ForgetPeers(QWidget* w) {
  auto forget = [](QWidget* x) {
    if (auto* peer = dynamic_cast<ControlPeer*>(x); peer && peer->control()) {
      peer->control()->SetPeer(nullptr);
      peer->Detach();
    }
  };
  for (QWidget* child : w->findChildren<QWidget*>()) forget(child);
  forget(w);
}

}  // namespace

QtWidgetSet* QtWidgetSet::instance_ = nullptr;

void NoteScreenChanged() {
  if (QtWidgetSet* ws = QtWidgetSet::Instance()) ws->NoteScreenChanged();
}

QtWidgetSet::QtWidgetSet(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)) {
  instance_ = this;
  QApplication::setQuitOnLastWindowClosed(false);  // the model ends the program
  InstallFontSubstitutes();
  InstallAccessibleFactory();
  InstallClassicPalette();
  // Without a desktop icon theme Qt looks up the stock glyphs in hicolor,
  // which holds application icons only: a scan of /usr/share/icons that
  // costs a tenth of our start-up to end with the style's own pictures.
  if (QIcon::themeName() == QLatin1String("hicolor")) QIcon::setThemeSearchPaths({":/icons"});
  dispatcher_ = QAbstractEventDispatcher::instance(app_->thread());
  waitTimer_.setSingleShot(true);
  waitTimer_.setTimerType(Qt::PreciseTimer);  // it bounds the wait for the model's next timer
  geometryPath_ = qEnvironmentVariable("VCL_GEOMETRY_FILE");
  geometryTimer_.setSingleShot(true);
  QObject::connect(&geometryTimer_, &QTimer::timeout, [this] { WriteGeometryNow(); });
  QObject::connect(app_.get(), &QApplication::focusChanged,
                   [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

QtWidgetSet::~QtWidgetSet() {
  // Peers still alive belong to forms the program did not free: let the
  // controls forget them before the widgets go with the application.
  for (QWidget* w : QApplication::topLevelWidgets()) ForgetPeers(w);
  // Only windows of their own: a combo box's popup is a top-level widget
  // too, but its combo box deletes it.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->parentWidget()) windows.emplace_back(w);
  }
  for (const QPointer<QWidget>& w : windows) delete w.data();
  instance_ = nullptr;
}

ControlPeer* QtWidgetSet::NewPeer(TControl* c, QWidget* parent) {
  if (auto* x = dynamic_cast<TCustomForm*>(c)) return new FormPeer(x);
  if (auto* x = dynamic_cast<TCheckBox*>(c)) return new CheckBoxPeer(x, parent);
  if (auto* x = dynamic_cast<TRadioButton*>(c)) return new RadioButtonPeer(x, parent);
  if (auto* x = dynamic_cast<TButtonControl*>(c)) return new ButtonPeer(x, parent);
  if (auto* x = dynamic_cast<TGroupBox*>(c)) return new GroupBoxPeer(x, parent);
  if (auto* x = dynamic_cast<TPanel*>(c)) return new PanelPeer(x, parent);
  if (auto* x = dynamic_cast<TLabel*>(c)) return new LabelPeer(x, parent);
  if (auto* x = dynamic_cast<TEdit*>(c)) return new EditPeer(x, parent);
  if (auto* x = dynamic_cast<TComboBox*>(c)) return new ComboBoxPeer(x, parent);
  if (auto* x = dynamic_cast<TListBox*>(c)) return new ListBoxPeer(x, parent);
  if (auto* x = dynamic_cast<TShape*>(c)) return new ShapePeer(x, parent);
  if (auto* x = dynamic_cast<TProgressBar*>(c)) return new ProgressBarPeer(x, parent);
  if (auto* x = dynamic_cast<TStatusBar*>(c)) return new StatusBarPeer(x, parent);
  return new PlainPeer(c, parent);
}

void QtWidgetSet::CreateTree(TControl* c, QWidget* parent) {
  ControlPeer* peer = ControlPeer::Of(c);
  if (!peer) peer = NewPeer(c, parent);
  if (auto* wc = dynamic_cast<TWinControl*>(c)) {
    // A hidden control gets its widgets when it is first shown: the panels
    // a program shows later cost nothing at start, nor do their fonts.
    bool later = false;
    for (int i = 0; i < wc->ControlCount(); ++i) {
      if (wc->Controls(i)->Visible())
        CreateTree(wc->Controls(i), peer->widget());
      else
        later = true;
    }
    if (later) lazyParents_.insert(wc);
    StackGraphicControlsBelow(wc);
  }
  // Children first, so that a window shows complete.
  peer->PushAll();
}

void QtWidgetSet::StackGraphicControlsBelow(TWinControl* parent) {
  // Labels and shapes are painted on their parent, beneath every windowed
  // sibling, in child order among themselves; Qt stacks by creation alone,
  // so a windowed control made later goes back to its place among its
  // siblings first.
  if (lazyParents_.count(parent)) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* child = parent->Controls(i);
      ControlPeer* peer = ControlPeer::Of(child);
      if (peer && dynamic_cast<TWinControl*>(child)) peer->widget()->raise();
    }
  }
  for (int i = parent->ControlCount() - 1; i >= 0; --i) {
    TControl* child = parent->Controls(i);
    ControlPeer* peer = ControlPeer::Of(child);
    if (peer && !dynamic_cast<TWinControl*>(child)) peer->widget()->lower();
  }
}

void QtWidgetSet::CreatePeers(TCustomForm* form) { CreateTree(form, nullptr); }

void QtWidgetSet::DestroyPeer(TControl* control) {
  if (auto* wc = dynamic_cast<TWinControl*>(control)) lazyParents_.erase(wc);
  ControlPeer* peer = ControlPeer::Of(control);
  if (!peer) return;
  // Forget the whole subtree now: the widgets may outlive this call a little
  // (the peer may be inside its own signal), the controls may not.
  QWidget* w = peer->widget();
  ForgetPeers(w);
  w->hide();
  w->deleteLater();
  NoteScreenChanged();
}

void QtWidgetSet::Changed(TControl* control, Prop what) {
  ControlPeer* peer = ControlPeer::Of(control);
  if (what == Prop::Parent) {
    TWinControl* parent = control->Parent();
    ControlPeer* parentPeer = ControlPeer::Of(parent);
    if (!parentPeer) {
      DestroyPeer(control);
    } else if (!peer) {
      if (!control->Visible()) {
        lazyParents_.insert(parent);  // made when it is first shown
        return;
      }
      CreateTree(control, parentPeer->widget());  // a control made after its form's peers
      StackGraphicControlsBelow(parent);
    } else {
      peer->widget()->setParent(parentPeer->widget());
      peer->PushAll();
      StackGraphicControlsBelow(parent);
    }
    return;
  }
  if (peer) {
    peer->Push(what);
  } else if (what == Prop::Visible && control->Visible()) {
    if (auto* form = dynamic_cast<TCustomForm*>(control)) {
      CreatePeers(form);  // a form shown before anyone made its peers
    } else if (ControlPeer* parentPeer = ControlPeer::Of(control->Parent())) {
      CreateTree(control, parentPeer->widget());  // first shown: its widgets now
      StackGraphicControlsBelow(control->Parent());
    }
  }
}

void QtWidgetSet::ApplicationTitleChanged(const String&) {
  // X11 has no application-wide task bar entry; each window shows its own
  // caption (setting Qt's display name would append it to every title).
}

void QtWidgetSet::ApplicationIconChanged(const String& name) {
  const QString id = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  QGuiApplication::setDesktopFileName(id);
  const QIcon icon = InstalledAppIcon(id, AppIconDataDirs());
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

void QtWidgetSet::FocusChanged(QWidget* now) {
  if (!now) return;
  ControlPeer* peer = ControlPeer::OfWidget(now);
  auto* formPeer = dynamic_cast<FormPeer*>(ControlPeer::OfWidget(now->window()));
  if (!peer || !formPeer || peer == formPeer || !peer->control() || !formPeer->control()) return;
  // The model routes Enter by the focused control, as the library does.
  if (auto* wc = dynamic_cast<TWinControl*>(peer->control()))
    formPeer->form()->SetActiveControl(wc);
}

void QtWidgetSet::ProcessEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtWidgetSet::WaitForEvents(std::optional<std::int64_t> timeoutMs) {
  if (timeoutMs && *timeoutMs <= 0) {
    ProcessEvents();
    return;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The timer only bounds the wait; Wake() or any native event ends it sooner.
  if (timeoutMs) waitTimer_.start(static_cast<int>(std::min<std::int64_t>(*timeoutMs, INT_MAX)));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  waitTimer_.stop();
}

// Any thread: TApplication::SetWidgetSet makes every Post call it.
void QtWidgetSet::Wake() {
  if (dispatcher_) dispatcher_->wakeUp();
}

bool QtWidgetSet::WatchReadable(int fd, std::function<void()> ready) {
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                   [ready = std::move(ready)] { ready(); });
  notifiers_.push_back(std::move(notifier));
  return true;
}

void QtWidgetSet::NoteScreenChanged() {
  if (geometryPath_.isEmpty() || geometryTimer_.isActive()) return;
  geometryTimer_.start(kGeometryThrottleMs);
}

std::vector<QMessageBox*> QtWidgetSet::OpenBoxes() const {
  std::vector<QMessageBox*> open;
  for (const auto& box : boxes_) {
    if (box && box->isVisible()) open.push_back(box.data());
  }
  return open;
}

}  // namespace vcl::qt
