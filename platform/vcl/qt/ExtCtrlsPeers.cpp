/*
 * Paints panels and shapes straight from the model: a property push only schedules a repaint, and
 * the paint handler reads the bevels, pen, brush and caption afresh, so no drawing state is cached
 * here. Properties without a case of their own go on to ControlPeer. A shape's fill also gets a
 * spoken name, sent to accessibility readers when the shape changes.
 */
#include "ExtCtrlsPeers.h"

#include <qdrawutil.h>

#include <QAccessible>
#include <QPainter>
#include <QStyleOption>

#include "QtText.h"

namespace vcl::qt {

PanelPeer::PanelPeer(TPanel* panel, QWidget* parent) : QWidget(parent), ControlPeer(panel, this) {}

QString PanelPeer::ShownText() const {
  return control() ? ToQString(control()->Caption()) : QString();
}

void PanelPeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Caption:
    case Prop::Repaint:
      update();
      break;  // bevels come as repaints
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

// Compares the raw TColor before any conversion to RGB, so a system colour matches by its own
// value. clGreen and clLime both read "green"; a colour outside the table comes out as Qt's
// "#rrggbb".
QString ShapePeer::ColourName() const {
  if (!control()) return {};
  const TColor c = shape()->Brush().Color;
  const struct {
    TColor colour;
    const char* name;
  } kNames[] = {{clBtnFace, "grey"}, {clGreen, "green"}, {clRed, "red"},    {clYellow, "yellow"},
                {clWhite, "white"},  {clBlack, "black"}, {clLime, "green"}, {clBlue, "blue"}};
  for (const auto& n : kNames)
    if (n.colour == c) return QString::fromLatin1(n.name);
  return ToQColor(c).name();
}

void PanelPeer::PushColor() { SetBackground(this, panel()->Color()); }

void PanelPeer::paintEvent(QPaintEvent*) {
  if (!control()) return;
  QPainter p(this);
  QRect r = rect();
  // Outer bevel, then inner one inside it, one pixel each as the library draws them.
  for (TBevelCut cut : {panel()->BevelOuter(), panel()->BevelInner()}) {
    if (cut == TBevelCut::bvNone) continue;
    // bvSpace draws nothing but still takes its pixel, while bvNone takes none. With two bevels
    // other than bvNone, a 100x40 panel leaves 96x36 for the caption.
    if (cut != TBevelCut::bvSpace) {
      qDrawShadePanel(&p, r, palette(), cut == TBevelCut::bvLowered, 1);
    }
    r.adjust(1, 1, -1, -1);
  }
  const String& caption = panel()->Caption();
  if (!caption.empty()) {
    p.setFont(font());
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ToQString(caption));
  }
}

// Only the figure is painted; the parent shows around it.
ShapePeer::ShapePeer(TShape* shape, QWidget* parent) : QWidget(parent), ControlPeer(shape, this) {}

void ShapePeer::PushProp(Prop what) {
  switch (what) {
    case Prop::Shape:
      update();
      // A reader that follows the lamp hears its new colour.
      if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, ColourName());
        QAccessible::updateAccessibility(&changed);
      }
      break;
    case Prop::Color:
    case Prop::Repaint:
      update();
      break;
    default:
      ControlPeer::PushProp(what);
      break;
  }
}

void ShapePeer::paintEvent(QPaintEvent*) {
  if (!control()) return;
  const TShape* s = shape();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Zero must become NoPen, since Qt draws a QPen of width 0 as a one-pixel line.
  const int pw = std::max(0, s->Pen().Width);
  if (pw > 0) {
    p.setPen(QPen(ToQColor(s->Pen().Color), pw));
  } else {
    p.setPen(Qt::NoPen);
  }
  if (s->Brush().Style == TBrushStyle::Solid) {
    p.setBrush(ToQColor(s->Brush().Color));
  } else {
    p.setBrush(Qt::NoBrush);
  }
  // The pen lies inside the bounds, as the library draws it.
  const qreal inset = pw / 2.0;
  // Qt centres a stroke on its outline, hence half the pen on each side: a 3-pixel pen in a 40x20
  // widget gives a 37x17 figure at 1.5, 1.5.
  QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  const TShapeType type = s->Shape();
  const bool square = type == TShapeType::stSquare || type == TShapeType::stRoundSquare ||
                      type == TShapeType::stCircle;
  if (square) {
    const qreal side = std::min(r.width(), r.height());
    // Centred on the shorter side: that 37x17 becomes 17x17 at 11.5, 1.5.
    r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
  }
  switch (type) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
      p.drawRect(r);
      break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: {
      const qreal radius = std::min(r.width(), r.height()) / 4;
      p.drawRoundedRect(r, radius, radius);
      break;
    }
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
      p.drawEllipse(r);
      break;
  }
}

}  // namespace vcl::qt
