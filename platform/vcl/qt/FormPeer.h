#pragma once
// A form is a top-level QWidget; the window manager draws its frame.
#include <QWidget>

#include "ControlPeer.h"
#include "vcl/Forms.h"

namespace vcl::qt {

class FormPeer : public QWidget, public ControlPeer {
 public:
  explicit FormPeer(TCustomForm* form);
  TCustomForm* form() const { return static_cast<TCustomForm*>(control()); }
  QString ShownText() const override { return ShownTitle(this); }
  // Window flags as the border style and icons give them.
  // A dialog is a form shown modally over the main form: the window manager
  // keeps it with its owner (no task bar entry, no minimising it alone).
  static Qt::WindowFlags FlagsFor(TBorderStyle style, TBorderIcons icons, bool dialog = false);
  bool IsDialog() const;
  // Which controls take the keyboard focus and are seen follows the model's
  // tab stops and bounds: brought up to date once the current changes are in
  // (ScheduleRefresh), or at once.
  void ScheduleRefresh();
  void RefreshNow();

 protected:
  void PushProp(Prop what) override;
  void PushBounds() override;
  void PushVisible() override;
  void PushColor() override;
  std::vector<Prop> OwnProps() const override { return {Prop::Caption, Prop::BorderStyle}; }

  bool event(QEvent* e) override;
  // Tab, Shift+Tab and a focused control that goes away or is disabled: the
  // model's tab order decides where the focus goes.
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  void ApplyFlags();
  void ApplySize();
  void Place();
  void MoveOuterTo(const QPoint& outer);
  // Where a window of rectangle r goes to lie wholly inside area (its
  // top-left corner kept inside when it is larger).
  static QPoint OnScreen(const QRect& r, const QRect& area);
  void KeepFrameOnScreen();
  void FocusFirstStop();
  bool placed_ = false;
  bool keepFrameOnScreen_ = false;
  bool refreshPending_ = false;
  QPoint modelPos_;  // the model's Left/Top when last pushed
};

}  // namespace vcl::qt
