// Message boxes: a QMessageBox shown without a nested Qt loop; the model's
// own loop runs until the answer arrives through `answered`.
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "FormPeer.h"
#include "QtText.h"
#include "QtWidgetSet.h"

namespace vcl::qt {

namespace {

QMessageBox::Icon IconFor(unsigned flags) {
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons ButtonsFor(unsigned flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNO:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

int IdFor(QMessageBox::StandardButton b, unsigned flags) {
  switch (b) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      break;
  }
  // Closed without a button: what Esc gives on the desktop.
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

// A box that the window manager places, or that lays itself out, after it
// is shown: the geometry file follows it.
class BoxPlaceWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show) {
      NoteScreenChanged();
    }
    return QObject::eventFilter(watched, e);
  }
};

// The owner: the active form of the program, else its main form.
QWidget* OwnerWindow() {
  if (auto* peer = dynamic_cast<FormPeer*>(QApplication::activeWindow()); peer && peer->control()) {
    return peer;
  }
  return Application ? ShownWidget(Application->MainForm()) : nullptr;
}

}  // namespace

QLabel* TextLabel(QMessageBox* box) { return box->findChild<QLabel*>("qt_msgbox_label"); }
QLabel* DetailLabel(QMessageBox* box) {
  return box->findChild<QLabel*>("qt_msgbox_informativelabel");
}

bool QtWidgetSet::OpenMessageBox(const MessageBoxRequest& request,
                                 std::function<void(int)> answered) {
  QWidget* owner = request.owned ? OwnerWindow() : nullptr;
  auto* box = new QMessageBox(IconFor(request.flags), PlainTitle(request.caption),
                              ToQString(request.text), ButtonsFor(request.flags), owner);
  box->setObjectName("MessageBox");
  // The texts often hold what came from outside (a typed value, a path, an
  // adapter's words): never markup, which Qt would render and an <img> load.
  if (!request.detail.empty()) box->setInformativeText(ToQString(request.detail));
  box->setTextFormat(Qt::PlainText);
  if (QLabel* detail = DetailLabel(box)) {
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
  }
  box->setAttribute(Qt::WA_QuitOnClose, false);
  // The program waits for the answer in its own loop: nothing else of it may take input.
  box->setWindowModality(Qt::ApplicationModal);
  box->installEventFilter(new BoxPlaceWatcher(box));
  const unsigned flags = request.flags;
  QObject::connect(box, &QMessageBox::finished, box, [this, box, flags, answered] {
    const int id = IdFor(box->standardButton(box->clickedButton()), flags);
    box->hide();
    box->deleteLater();
    NoteScreenChanged();
    // Hand the focus back to the window it came from.
    if (QWidget* back = box->parentWidget(); back && back->isVisible()) back->activateWindow();
    Deliver([&answered, id] { answered(id); });
  });
  boxes_.emplace_back(box);
  std::erase_if(boxes_, [](const QPointer<QMessageBox>& b) { return b.isNull(); });
  box->show();
  BringToFront(box);
  NoteScreenChanged();
  return true;
}

}  // namespace vcl::qt
