/*
 * Mirrors the model's progress bar and status bar into Qt widgets, and lends the model's drawing
 * code a QPainter. The progress bar takes over range and position and leaves the drawing to Qt.
 * The status bar only schedules a repaint on a change; its paintEvent then gives the model's
 * canvas a painter, lets the model paint, takes the painter back and draws the panel edges on top.
 */
#include "ComCtrlsPeers.h"

#include "Accessible.h"
#include "QtText.h"
#include "vcl/Forms.h"

namespace vcl::qt {

namespace {
// Passes width and height because QRect's right() lies one pixel inside: a width of 10 from 0
// gives right() 9.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
}  // namespace

void QtCanvasPainter::FillRect(const TRect& r, const TBrush& brush) {
  // Any other brush style leaves the area as it was.
  if (brush.Style == TBrushStyle::Solid) painter_.fillRect(ToQRect(r), ToQColor(brush.Color));
}

void QtCanvasPainter::DrawText(const String& text, const TRect& r, unsigned flags,
                               const TFont& font) {
  int qflags = 0;
  qflags |= (flags & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
  if (flags & DT_SINGLELINE) {
    qflags |= Qt::TextSingleLine;
    qflags |= (flags & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
  } else {
    qflags |= Qt::AlignTop;  // line breaks break lines; nothing wraps
  }
  // Font, pen and clip hold for this text alone; the clip cuts off what does not fit the
  // rectangle.
  painter_.save();
  painter_.setFont(ToQFont(font));
  painter_.setPen(ToQColor(font.Color));
  painter_.setClipRect(ToQRect(r));
  painter_.drawText(ToQRect(r), qflags, ToQString(text));
  painter_.restore();
}

ProgressBarPeer::ProgressBarPeer(TProgressBar* bar, QWidget* parent)
    : QProgressBar(parent), ControlPeer(bar, this) {
  setTextVisible(false);
}

void ProgressBarPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Range:
    case Prop::Position:
      // An empty range would make Qt's bar a busy indicator; the library's stays still.
      setRange(bar()->Min(), std::max(bar()->Min() + 1, bar()->Max()));
      // Comes after the range, since QProgressBar ignores a value outside it. With Min and Max
      // both 0 the range is 0 to 1, so position 0 shows an empty bar.
      setValue(bar()->Position());
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

StatusBarPeer::StatusBarPeer(TStatusBar* bar, QWidget* parent)
    : QWidget(parent), ControlPeer(bar, this) {}

QString StatusBarPeer::ShownText() const {
  // After Detach there is no model to read, and bar() would be null.
  if (!control()) return {};
  QStringList texts;
  for (int i = 0; i < bar()->PanelCount(); ++i) texts << ToQString(bar()->Panels(i)->Text());
  return texts.join(QLatin1Char('|'));
}

void StatusBarPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Panels:
    case Prop::Caption:
      update();
      // The panel texts serve as the accessible name when none was set, so a new text is a new
      // name.
      NoteAccessibleNameChanged(this);
      break;
    case Prop::Repaint:
      update();
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

void StatusBarPeer::PushColor() { SetBackground(this, bar()->Color()); }

void StatusBarPeer::paintEvent(QPaintEvent*) {
  if (!control()) return;
  QPainter p(this);
  QtCanvasPainter painter(p);
  TStatusBar* b = bar();
  // The canvas now points at a local object, hence the reset below once Paint has returned or its
  // exception was caught.
  b->Canvas().SetPainter(&painter);
  // Owner-draw handlers are program code: their exceptions go to the
  // exception box, once painting is over (a box would nest a loop in here).
  try {
    b->Paint();
  } catch (const std::exception& e) {
    // Copied because the exception object is gone by the time the posted function runs.
    const String message = e.what();
    if (Application)
      Application->Post([message] { Application->ShowException(Exception(message)); });
  }
  b->Canvas().SetPainter(nullptr);
  // Each panel's sunken edge, around what the panel painted inside it.
  const QColor shadow = ToQColor(clBtnShadow), light = ToQColor(clBtnHighlight);
  for (int i = 0; i < b->PanelCount(); ++i) {
    const QRect r = ToQRect(b->PanelEdgeRect(i));
    if (r.width() < 2 || r.height() < 2) continue;
    p.setPen(shadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(light);
    // Drawn after the shadow, so the light lines win the two corner pixels they share with it.
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
}

}  // namespace vcl::qt
