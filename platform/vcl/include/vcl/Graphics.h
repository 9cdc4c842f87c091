#pragma once
// Colours, fonts, brushes, pens and the canvas that owner-draw handlers paint on.
#include <cstdint>
#include <memory>

#include "vcl/Classes.h"

namespace vcl {

// 0x00BBGGRR as on Windows; values with the top byte 0xFF are system colours.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clNavy = 0x800000,
                 clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000,
                 clWhite = 0xFFFFFF, clGray = 0x808080, clSilver = 0xC0C0C0;
constexpr TColor clScrollBar = 0xFF000000, clBackground = 0xFF000001, clActiveCaption = 0xFF000002,
                 clWindow = 0xFF000005, clWindowText = 0xFF000008, clCaptionText = 0xFF000009,
                 clBtnFace = 0xFF00000F, clBtnShadow = 0xFF000010, clBtnText = 0xFF000012,
                 clHighlight = 0xFF00000D, clHighlightText = 0xFF00000E, clGrayText = 0xFF000011,
                 clBtnHighlight = 0xFF000014, cl3DDkShadow = 0xFF000015, cl3DLight = 0xFF000016,
                 clInfoText = 0xFF000017, clInfoBk = 0xFF000018, clDefault = 0x20000000;
// The RGB that a colour stands for on our desktop, as 0x00BBGGRR: system
// colours resolve to the Windows 7 default scheme (button face and menu
// F0F0F0, window FFFFFF, window/caption/button/info text 000000, info
// background RGB FFFFE1), clDefault to the window colour.
std::uint32_t ColorToRGB(TColor color);

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TSize {
  int cx = 0, cy = 0;
  bool operator==(const TSize&) const = default;
};

enum class TFontStyle { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

class TFont {
 public:
  String Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels, as the library stores it
  int Charset = 1;   // DEFAULT_CHARSET
  TColor Color = clWindowText;
  unsigned Style = 0;  // TFontStyle bits
  // Size in points at 96 pixels per inch, derived from Height.
  int Size() const;
  void SetSize(int points);
  bool operator==(const TFont&) const = default;
};

enum class TBrushStyle { Solid, Clear };
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::Solid;
  bool operator==(const TBrush&) const = default;
};
struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  bool operator==(const TPen&) const = default;
};

// DrawText flags (the subset the programs use).
constexpr unsigned DT_LEFT = 0x0, DT_TOP = 0x0, DT_CENTER = 0x1, DT_VCENTER = 0x4,
                   DT_SINGLELINE = 0x20;

// Drawing surface. Without a peer it records what was drawn, for tests.
class TCanvas {
 public:
  struct Painter {
    virtual ~Painter() = default;
    virtual void FillRect(const TRect& r, const TBrush& brush) = 0;
    virtual void DrawText(const String& text, const TRect& r, unsigned flags,
                          const TFont& font) = 0;
  };
  struct Op {
    enum Kind { Fill, Text } kind;
    TRect rect;
    TBrush brush;
    TFont font;
    String text;
    unsigned flags = 0;
  };

  TFont Font;
  TBrush Brush;
  TPen Pen;

  void FillRect(const TRect& r);
  void DrawText(const String& text, const TRect& r, unsigned flags);  // length -1
  void SetPainter(Painter* painter) { painter_ = painter; }
  const std::vector<Op>& Recorded() const { return recorded_; }
  void ClearRecorded() { recorded_.clear(); }

 private:
  Painter* painter_ = nullptr;
  std::vector<Op> recorded_;
};

}  // namespace vcl
