#include "ClassicPalette.h"

#include <QApplication>
#include <QToolTip>

#include "QtText.h"

namespace vcl::qt {

namespace {
// System colours by their index, as the model's TColor names them.
QColor System(unsigned index) { return ToQColor(0xFF000000u | index); }

enum : unsigned {
  kWindow = 5,
  kWindowText = 8,
  kHighlight = 13,
  kHighlightText = 14,
  kBtnFace = 15,
  kBtnShadow = 16,
  kGrayText = 17,
  kBtnText = 18,
  kBtnHighlight = 20,
  k3dDarkShadow = 21,
  k3dLight = 22,
  kInfoText = 23,
  kInfoBk = 24,
};
}  // namespace

QPalette ClassicPalette() {
  QPalette pal;
  const struct {
    QPalette::ColorRole role;
    unsigned colour;
  } kRoles[] = {
      {QPalette::Window, kBtnFace},
      {QPalette::WindowText, kWindowText},
      {QPalette::Base, kWindow},
      {QPalette::AlternateBase, kBtnFace},
      {QPalette::ToolTipBase, kInfoBk},
      {QPalette::ToolTipText, kInfoText},
      {QPalette::PlaceholderText, kGrayText},
      {QPalette::Text, kWindowText},
      {QPalette::Button, kBtnFace},
      {QPalette::ButtonText, kBtnText},
      {QPalette::BrightText, kBtnHighlight},
      {QPalette::Light, kBtnHighlight},
      {QPalette::Midlight, k3dLight},
      {QPalette::Mid, kBtnShadow},
      {QPalette::Dark, kBtnShadow},
      {QPalette::Shadow, k3dDarkShadow},
      {QPalette::Highlight, kHighlight},
      {QPalette::HighlightedText, kHighlightText},
  };
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (const auto& r : kRoles) pal.setColor(group, r.role, System(r.colour));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, System(kGrayText));
  pal.setColor(QPalette::Disabled, QPalette::Base, System(kBtnFace));
  pal.setColor(QPalette::Disabled, QPalette::Highlight, System(kBtnShadow));
  pal.setColor(QPalette::Link, QColor(0x00, 0x66, 0xCC));
  pal.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
  return pal;
}

void InstallClassicPalette() {
  // The application-wide palette also drops what a theme set per widget class.
  QApplication::setPalette(ClassicPalette());
  QToolTip::setPalette(ClassicPalette());
}

}  // namespace vcl::qt
