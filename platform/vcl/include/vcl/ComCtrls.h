#pragma once
// Progress bar and status bar with owner-drawn panels.
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Controls.h"

namespace vcl {

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);
  const char* ClassName() const override { return "TProgressBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);  // clamped to Min..Max

 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

enum class TStatusPanelStyle { psText, psOwnerDraw };

class TStatusBar;

class TStatusPanel {
 public:
  explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
  const String& Text() const { return text_; }
  void SetText(const String& s);
  int Width() const { return width_; }
  void SetWidth(int w);
  TStatusPanelStyle Style() const { return style_; }
  void SetStyle(TStatusPanelStyle s);
  int Index() const;

 private:
  TStatusBar* bar_;
  String text_;
  int width_ = 50;
  TStatusPanelStyle style_ = TStatusPanelStyle::psText;
};

using TDrawPanelEvent =
    std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* owner);  // docked at the bottom
  ~TStatusBar() override;
  const char* ClassName() const override { return "TStatusBar"; }
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  TStatusPanel* Panels(int i) const { return panels_.at(i).get(); }
  TStatusPanel* AddPanel();
  // Rectangle of panel i in the bar's client area; the last panel reaches
  // the bar's right end.
  TRect PanelRect(int i) const;
  // Where panel i is painted, as the native bar lays its parts out: a gap
  // of 2 after the panel before it and 2 above, then a sunken edge of 1
  // around what is handed to OnDrawPanel.
  TRect PanelEdgeRect(int i) const;
  TRect PanelDrawRect(int i) const;
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  TCanvas& Canvas() { return canvas_; }
  TDrawPanelEvent OnDrawPanel;
  // Paints every panel: text panels directly, owner-drawn ones through
  // OnDrawPanel with the canvas brush prepared as solid clBtnFace. Peers
  // call it on every repaint; tests call it to see what would be drawn.
  void Paint();

 private:
  friend class TStatusPanel;
  void PanelChanged();
  std::vector<std::unique_ptr<TStatusPanel>> panels_;
  TCanvas canvas_;
  bool simplePanel_ = false;
};

}  // namespace vcl
