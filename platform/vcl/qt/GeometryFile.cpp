// The test hook behind VCL_GEOMETRY_FILE: where every control of the shown
// program is on screen, so end-to-end tests can click controls by name.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QTextDocument>

#include "ControlPeer.h"
#include "FormPeer.h"
#include "QtText.h"
#include "QtWidgetSet.h"
#include "vcl/StdCtrls.h"

namespace vcl::qt {

namespace {

QByteArray OneLine(const QString& s) {
  QByteArray bytes = s.toLatin1();
  bytes.replace('\n', ' ').replace('\r', ' ');
  return bytes;
}

// Shown and not clipped away entirely by its parents (the hidden fields
// that lie below the window's edge are not there for a user to click).
bool Reachable(QWidget* w) {
  if (!w->isVisible()) return false;
  QRect r = w->rect();
  for (QWidget* c = w; !c->isWindow(); c = c->parentWidget()) {
    r = r.translated(c->pos()).intersected(c->parentWidget()->rect());
    if (r.isEmpty()) return false;
  }
  return true;
}

// A text as Qt shows it in a label or a tooltip: rendered when its format
// says rich text, or says nothing and the text looks like markup.
QString Shown(const QString& text, Qt::TextFormat format = Qt::AutoText) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument doc;
  doc.setHtml(text);
  return doc.toPlainText();
}
QString Shown(const QLabel* label) {
  return label ? Shown(label->text(), label->textFormat()) : QString();
}

void Describe(QByteArray& out, const QByteArray& name, QWidget* w) {
  // A control's place from its window's: mapToGlobal asks the window system,
  // which has a new window at 0,0 until the window manager has framed it.
  QWidget* window = w->window();
  const QPoint at =
      window->geometry().topLeft() + (w == window ? QPoint(0, 0) : w->mapTo(window, QPoint(0, 0)));
  out += name + ' ' + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + ' ' +
         QByteArray::number(w->width()) + ' ' + QByteArray::number(w->height()) + ' ' +
         (w->isEnabled() ? '1' : '0') + ' ' + (Reachable(w) ? '1' : '0') + '\n';
}

// A hidden control whose widgets are not made yet: where the model has it,
// not showing.
void DescribeUnmade(QByteArray& out, const QByteArray& formName, TControl* c) {
  if (c->Name().empty()) return;
  QPoint at(c->Left(), c->Top());
  for (TControl* p = c->Parent(); p; p = p->Parent()) {
    if (ControlPeer* peer = ControlPeer::Of(p)) {
      QWidget* w = peer->widget();
      at += w->window()->geometry().topLeft() +
            (w == w->window() ? QPoint(0, 0) : w->mapTo(w->window(), QPoint(0, 0)));
      break;
    }
    at += QPoint(p->Left(), p->Top());
  }
  out += formName + '.' + QByteArray::fromStdString(c->Name()) + ' ' + QByteArray::number(at.x()) +
         ' ' + QByteArray::number(at.y()) + ' ' + QByteArray::number(c->Width()) + ' ' +
         QByteArray::number(c->Height()) + ' ' + (c->Enabled() ? '1' : '0') + " 0\n";
  if (auto* wc = dynamic_cast<TWinControl*>(c))
    for (int i = 0; i < wc->ControlCount(); ++i) DescribeUnmade(out, formName, wc->Controls(i));
}

void DescribeTree(QByteArray& out, const QByteArray& formName, TControl* c) {
  ControlPeer* peer = ControlPeer::Of(c);
  if (!peer) {
    DescribeUnmade(out, formName, c);
    return;
  }
  if (!c->Name().empty()) {
    const QByteArray name = formName + '.' + QByteArray::fromStdString(c->Name());
    Describe(out, name, peer->widget());
    if (const QString text = peer->ShownText(); !text.isEmpty()) {
      out += "text " + name + ' ' + OneLine(text) + '\n';
    }
    if (const int state = peer->ShownState(); state >= 0) {
      out += "state " + name + ' ' + QByteArray::number(state) + '\n';
    }
    // Tooltips as shown: "hint Form.control text", "hint Form.combo[2] text" per item.
    if (!c->Hint().empty())
      out += "hint " + name + ' ' + OneLine(Shown(peer->widget()->toolTip())) + '\n';
    if (auto* combo = dynamic_cast<QComboBox*>(peer->widget())) {
      for (int i = 0; i < combo->count(); ++i) {
        const QString tip = combo->itemData(i, Qt::ToolTipRole).toString();
        if (!tip.isEmpty())
          out += "hint " + name + '[' + QByteArray::number(i) + "] " + OneLine(Shown(tip)) + '\n';
      }
    }
  }
  if (auto* wc = dynamic_cast<TWinControl*>(c)) {
    for (int i = 0; i < wc->ControlCount(); ++i) DescribeTree(out, formName, wc->Controls(i));
  }
}

}  // namespace

void QtWidgetSet::WriteGeometryNow() {
  if (geometryPath_.isEmpty() || !Application) return;
  QByteArray out;
  for (TCustomForm* form : Application->Forms()) {
    auto* peer = dynamic_cast<FormPeer*>(ControlPeer::Of(form));
    if (!peer) continue;
    const QByteArray name =
        QByteArray::fromStdString(form->Name().empty() ? String(form->ClassName()) : form->Name());
    Describe(out, name, peer);
    out += "caption " + name + ' ' + OneLine(ShownTitle(peer)) + '\n';
    for (int i = 0; i < form->ControlCount(); ++i) DescribeTree(out, name, form->Controls(i));
  }
  // Open message boxes, newest last: "MessageBox" and "MessageBox.OK" and so on.
  for (QMessageBox* box : OpenBoxes()) {
    Describe(out, "MessageBox", box);
    out += "caption MessageBox " + OneLine(ShownTitle(box)) + '\n';
    out += "text MessageBox " + OneLine(Shown(TextLabel(box))) + '\n';
    if (const QString detail = Shown(DetailLabel(box)); !detail.isEmpty())
      out += "detail MessageBox " + OneLine(detail) + '\n';
    for (QAbstractButton* b : box->buttons()) {
      QByteArray label;
      switch (box->standardButton(b)) {
        case QMessageBox::Ok:
          label = "OK";
          break;
        case QMessageBox::Cancel:
          label = "Cancel";
          break;
        case QMessageBox::Yes:
          label = "Yes";
          break;
        case QMessageBox::No:
          label = "No";
          break;
        default:
          continue;
      }
      Describe(out, "MessageBox." + label, b);
    }
  }
  // A tip popped up to say why an input was refused, while it shows.
  if (const QString tip = ShownBalloonTip(); !tip.isEmpty())
    out += "text ToolTip " + OneLine(tip) + '\n';
  // Readers see the old file or the new one, never half of one.
  QSaveFile file(geometryPath_);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(out);
    file.commit();
  }
}

}  // namespace vcl::qt
