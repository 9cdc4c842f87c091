#include "vcl/Graphics.h"

#include "MulDiv.h"

namespace vcl {

namespace {
// The Windows 7 default scheme, as 0x00BBGGRR, indexed by COLOR_* number.
constexpr std::uint32_t kSystemColors[] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background (desktop)
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 app workspace
    0xFF9933,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x544E43,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 info text
    0xE1FFFF,  // 24 info background
};
}  // namespace

std::uint32_t ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) == 0xFF000000u) {
    std::uint32_t index = color & 0xFFu;
    if (index < sizeof kSystemColors / sizeof kSystemColors[0]) return kSystemColors[index];
    return 0x000000;
  }
  if (color == clDefault) return kSystemColors[5];  // drawn as a window background
  return color & 0x00FFFFFFu;
}

int TFont::Size() const { return -detail::MulDiv(Height, 72, 96); }

void TFont::SetSize(int points) { Height = -detail::MulDiv(points, 96, 72); }

void TCanvas::FillRect(const TRect& r) {
  if (painter_)
    painter_->FillRect(r, Brush);
  else
    recorded_.push_back({Op::Fill, r, Brush, Font, {}, 0});
}

void TCanvas::DrawText(const String& text, const TRect& r, unsigned flags) {
  if (painter_)
    painter_->DrawText(text, r, flags, Font);
  else
    recorded_.push_back({Op::Text, r, Brush, Font, text, flags});
}

}  // namespace vcl
