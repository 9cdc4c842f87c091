#pragma once
// What every Qt peer shares: the link to its control, the generic property
// pushes, and the one way user input goes back into the model.
#include <QWidget>
#include <functional>
#include <vector>

#include "vcl/Controls.h"

namespace vcl::qt {

class ControlPeer {
 public:
  ControlPeer(TControl* control, QWidget* widget);
  virtual ~ControlPeer();
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;

  TControl* control() const { return control_; }
  QWidget* widget() const { return widget_; }
  // The model is destroying the control: forget it before the widget goes.
  void Detach() { control_ = nullptr; }

  // Mirrors one property, with the widget's signals blocked so that the push
  // never comes back as user input.
  void Push(Prop what);
  // Replays the control's whole state (a peer created after the control).
  void PushAll();
  // Keyboard focus and presence as the model allows them: a windowed control
  // that lies wholly outside its parents is hidden (nobody sees it, so Tab and
  // screen readers must not find it); TabStop = False keeps the click, not Tab.
  void PushReach();

  // What the widget shows, for the geometry file (tests read it).
  virtual QString ShownText() const { return {}; }
  virtual int ShownState() const { return -1; }  // checked 0/1 or item index

  static ControlPeer* Of(const TControl* c) {
    return c ? static_cast<ControlPeer*>(c->Peer()) : nullptr;
  }
  // The peer a widget (or one of its inner widgets) belongs to.
  static ControlPeer* OfWidget(QWidget* w);

 protected:
  // Per-class mirrors; the base handles bounds, visibility, enabling, colour and font.
  virtual void PushProp(Prop what);
  virtual void PushBounds();
  virtual void PushVisible();
  virtual void PushColor() {}
  virtual void PushFont();
  virtual void PushHint();
  // Which props PushAll replays beyond the common ones, in order.
  virtual std::vector<Prop> OwnProps() const { return {}; }
  bool pushing() const { return pushDepth_ > 0; }

 private:
  TControl* control_;
  QWidget* widget_;
  int pushDepth_ = 0;
  Qt::FocusPolicy nativeFocus_;  // what the widget takes on its own
};

// Runs user input through the application's exception boundary, then lets
// the widget set notice that the screen may have changed.
void Deliver(const std::function<void()>& fn);

// Something on screen may have moved or changed: the geometry file is due.
void NoteScreenChanged();

// The window of a control that is on screen now, else null.
QWidget* ShownWidget(const TControl* control);

// A window just shown goes on top and takes the keyboard.
void BringToFront(QWidget* window);

// Background colour as the model gives it (system colours resolved).
void SetBackground(QWidget* w, TColor color, QPalette::ColorRole role = QPalette::Window);
// A model text as a tooltip: Qt reads a tooltip that looks like markup as
// rich text (an <img> in it would be loaded), so the text goes escaped in a
// paragraph of its own; lines break only at '\n'.
QString PlainRichText(const String& text);
QString PlainRichText(const QString& text);
// Pops up `text` (plain) below `w` for some seconds: why an input was refused.
void ShowBalloonTip(QWidget* w, const QString& text);
// The tip while it shows, else empty; and taken away at once.
QString ShownBalloonTip();
void HideBalloonTip();
// A model text as a window title: Qt drops a "[*]" in a title (its
// "modified" mark) unless it is doubled.
QString PlainTitle(const String& text);
// A title as it shows, marks undoubled.
QString ShownTitle(const QWidget* window);

// Text colour for every text role.
void SetForeground(QWidget* w, TColor color);

}  // namespace vcl::qt
