#pragma once
// Peers of panels and shapes, which draw themselves.
#include <QWidget>

#include "ControlPeer.h"
#include "vcl/ExtCtrls.h"

namespace vcl::qt {

class PanelPeer : public QWidget, public ControlPeer {
 public:
  PanelPeer(TPanel* panel, QWidget* parent);
  QString ShownText() const override;

 protected:
  void PushProp(Prop what) override;
  void PushColor() override;
  void paintEvent(QPaintEvent* e) override;

 private:
  TPanel* panel() const { return static_cast<TPanel*>(control()); }
};

class ShapePeer : public QWidget, public ControlPeer {
 public:
  ShapePeer(TShape* shape, QWidget* parent);
  // Its fill as a reader says it ("green", "red", or the RGB).
  QString ColourName() const;

 protected:
  void PushProp(Prop what) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  TShape* shape() const { return static_cast<TShape*>(control()); }
};

}  // namespace vcl::qt
