#pragma once
// Peers of the progress bar and the status bar, and the canvas painter that
// lets the model's owner-draw code paint on a QPainter.
#include <QPainter>
#include <QProgressBar>
#include <QWidget>

#include "ControlPeer.h"
#include "vcl/ComCtrls.h"

namespace vcl::qt {

class QtCanvasPainter : public TCanvas::Painter {
 public:
  explicit QtCanvasPainter(QPainter& painter) : painter_(painter) {}
  void FillRect(const TRect& r, const TBrush& brush) override;
  void DrawText(const String& text, const TRect& r, unsigned flags, const TFont& font) override;

 private:
  QPainter& painter_;
};

class ProgressBarPeer : public QProgressBar, public ControlPeer {
 public:
  ProgressBarPeer(TProgressBar* bar, QWidget* parent);
  int ShownState() const override { return value(); }

 protected:
  void PushProp(Prop what) override;
  std::vector<Prop> OwnProps() const override { return {Prop::Range}; }

 private:
  TProgressBar* bar() const { return static_cast<TProgressBar*>(control()); }
};

class StatusBarPeer : public QWidget, public ControlPeer {
 public:
  StatusBarPeer(TStatusBar* bar, QWidget* parent);
  QString ShownText() const override;  // the panels' texts, separated by '|'

 protected:
  void PushProp(Prop what) override;
  void PushColor() override;
  void paintEvent(QPaintEvent* e) override;

 private:
  TStatusBar* bar() const { return static_cast<TStatusBar*>(control()); }
};

}  // namespace vcl::qt
