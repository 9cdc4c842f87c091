#pragma once
// Panels, shapes and timers.
#include "vcl/Controls.h"
#include "vcl/Scheduler.h"

namespace vcl {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  const char* ClassName() const override { return "TPanel"; }
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut b);

 private:
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
};

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TControl {
 public:
  explicit TShape(TComponent* owner);
  const char* ClassName() const override { return "TShape"; }
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType s);
  const TBrush& Brush() const { return brush_; }
  void SetBrushColor(TColor c);
  const TPen& Pen() const { return pen_; }
  void SetPenColor(TColor c);

 private:
  TShapeType shape_ = TShapeType::stRectangle;
  TBrush brush_;
  TPen pen_;
};

// Fires OnTimer every Interval ms while enabled, through the application's
// scheduler; enabling or changing the interval restarts the count.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  const char* ClassName() const override { return "TTimer"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  TNotifyEvent OnTimer;
  void Loaded() override;

 private:
  void Update();
  Scheduler* scheduler_;  // the application's, at creation
  Scheduler::TimerId id_;
  bool enabled_ = true;
  int interval_ = 1000;
};

}  // namespace vcl
