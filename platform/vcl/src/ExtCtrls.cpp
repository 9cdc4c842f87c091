/*
 * Property setters here return early when the value is the one already held; otherwise they store
 * it and report the change, so that equal values cause no repaint. A timer registers one callback
 * with the application's scheduler when it is built and removes it when it is destroyed. In
 * between, its setters and Loaded all end in Update, which decides whether the timer runs.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"

namespace vcl {

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {}

void TPanel::SetBevelOuter(TBevelCut b) {
  if (b == bevelOuter_) return;
  bevelOuter_ = b;
  Changed(Prop::Repaint);
}

void TPanel::SetBevelInner(TBevelCut b) {
  if (b == bevelInner_) return;
  bevelInner_ = b;
  Changed(Prop::Repaint);
}

TShape::TShape(TComponent* owner) : TControl(owner) {}

void TShape::SetShape(TShapeType s) {
  if (s == shape_) return;
  shape_ = s;
  Changed(Prop::Shape);
}

void TShape::SetBrushColor(TColor c) {
  if (c == brush_.Color) return;
  brush_.Color = c;
  Changed(Prop::Shape);
}

void TShape::SetPenColor(TColor c) {
  if (c == pen_.Color) return;
  pen_.Color = c;
  Changed(Prop::Shape);
}

namespace {
Scheduler& ApplicationScheduler() {
  if (!Application) throw std::logic_error("TTimer needs the application object");
  return Application->scheduler();
}
}  // namespace

// The application object must exist first, since the scheduler is fetched in the initialiser list
// and its absence throws.
TTimer::TTimer(TComponent* owner) : TComponent(owner), scheduler_(&ApplicationScheduler()) {
  TApplication* app = Application;
  id_ = scheduler_->AddTimer([this, app] {
    app->Deliver([this] {
      if (OnTimer) OnTimer(this);
    });
  });
  // Created by a stored form: the stored properties decide, in Loaded.
  SetLoading(owner && owner->Loading());
  Update();
}

TTimer::~TTimer() { scheduler_->RemoveTimer(id_); }

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Update();
}

void TTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  Update();
}

// Stopping first makes a new interval replace the running one. An interval of zero or less leaves
// the timer stopped even when it is enabled.
void TTimer::Update() {
  if (Loading()) return;
  scheduler_->StopTimer(id_);
  if (enabled_ && interval_ > 0) scheduler_->StartTimer(id_, interval_);
}

}  // namespace vcl
