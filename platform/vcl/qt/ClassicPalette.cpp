/*
 * Builds one palette from the model's system colours and sets it for the application and for
 * tooltips. A table first fills its roles alike in all three colour groups. Some of them are then
 * overwritten for disabled widgets, so that order has to stay.
 */
#include "ClassicPalette.h"

#include <QApplication>
#include <QToolTip>

#include "QtText.h"

namespace vcl::qt {

QPalette ClassicPalette() {
  QPalette pal;
  const struct {
    QPalette::ColorRole role;
    TColor colour;
  } kRoles[] = {
      {QPalette::Window, clBtnFace},
      {QPalette::WindowText, clWindowText},
      {QPalette::Base, clWindow},
      {QPalette::AlternateBase, clBtnFace},
      {QPalette::ToolTipBase, clInfoBk},
      {QPalette::ToolTipText, clInfoText},
      {QPalette::PlaceholderText, clGrayText},
      {QPalette::Text, clWindowText},
      {QPalette::Button, clBtnFace},
      {QPalette::ButtonText, clBtnText},
      {QPalette::BrightText, clBtnHighlight},
      {QPalette::Light, clBtnHighlight},
      {QPalette::Midlight, cl3DLight},
      {QPalette::Mid, clBtnShadow},
      {QPalette::Dark, clBtnShadow},
      {QPalette::Shadow, cl3DDkShadow},
      {QPalette::Highlight, clHighlight},
      {QPalette::HighlightedText, clHighlightText},
  };
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (const auto& r : kRoles) pal.setColor(group, r.role, ToQColor(r.colour));
  // Has to follow the loop, which gave disabled text the same colour as active text.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
  // A disabled input takes the button face colour instead of the window colour.
  pal.setColor(QPalette::Disabled, QPalette::Base, ToQColor(clBtnFace));
  pal.setColor(QPalette::Disabled, QPalette::Highlight, ToQColor(clBtnShadow));
  // Without a group argument, setColor covers all three groups at once.
  pal.setColor(QPalette::Link, QColor(0x00, 0x66, 0xCC));
  pal.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
  return pal;
}

void InstallClassicPalette() {
  // The application-wide palette also drops what a theme set per widget class.
  QApplication::setPalette(ClassicPalette());
  // Tooltips keep their own palette, which ShowBalloonTip also copies for its label.
  QToolTip::setPalette(ClassicPalette());
}

}  // namespace vcl::qt
