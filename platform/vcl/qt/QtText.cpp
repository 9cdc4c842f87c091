#include "QtText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

namespace vcl::qt {

namespace {

constexpr int kStandInStretch = 80;

bool IsInstalled(const QString& family) {
  static QHash<QString, bool> known;
  auto it = known.find(family);
  if (it == known.end()) it = known.insert(family, QFontDatabase::hasFamily(family));
  return *it;
}

}  // namespace

QColor ToQColor(TColor color) {
  const std::uint32_t rgb = ColorToRGB(color);  // 0x00BBGGRR
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The face fontconfig gives for a missing one, resolved before narrowing: a
// narrowing request alone can land on a family's slanted faces (Nimbus
// Sans's italics come apart from its upright ones as a foundry of their own,
// listed without their slant), which would set every label in italics.
QString StandInFamily(const QFont& unnarrowed) {
  static QHash<QString, QString> resolved;
  const QString key = unnarrowed.family() + QLatin1Char('/') + QString::number(unnarrowed.bold()) +
                      QString::number(unnarrowed.italic());
  auto it = resolved.find(key);
  if (it == resolved.end()) it = resolved.insert(key, QFontInfo(unnarrowed).family());
  return *it;
}

QFont ToQFont(const TFont& font) {
  QString family = QString::fromUtf8(font.Name.data(), static_cast<qsizetype>(font.Name.size()));
  // "@Face" is the vertical-writing twin of a CJK face; our text runs horizontally.
  if (family.startsWith(QLatin1Char('@'))) family.remove(0, 1);
  QFont f(family);
  if (font.Height < 0) {
    f.setPixelSize(-font.Height);
  } else if (font.Height > 0) {
    // A positive height is the whole cell; the glyphs take about 4/5 of it.
    f.setPixelSize(std::max(1, font.Height * 4 / 5));
  }
  const auto has = [&](TFontStyle s) { return (font.Style & static_cast<unsigned>(s)) != 0; };
  f.setBold(has(TFontStyle::Bold));
  f.setStyle(has(TFontStyle::Italic) ? QFont::StyleItalic : QFont::StyleNormal);
  f.setUnderline(has(TFontStyle::Underline));
  f.setStrikeOut(has(TFontStyle::StrikeOut));
  // The forms were laid out with narrow Windows faces; the fallbacks of a
  // Linux desktop (DejaVu above all) run about a fifth wider, which would
  // clip the fixed-size labels. Narrow a stand-in to fit, keeping its slant.
  if (!IsInstalled(family)) {
    f.setFamily(StandInFamily(f));
    f.setStretch(kStandInStretch);
  }
  return f;
}

void InstallFontSubstitutes() {
  const QStringList sans = {"Liberation Sans", "DejaVu Sans", "Sans Serif"};
  const QStringList serif = {"Liberation Serif", "DejaVu Serif", "Serif"};
  QFont::insertSubstitutions("MS Sans Serif", sans);
  QFont::insertSubstitutions("MS Shell Dlg", sans);
  QFont::insertSubstitutions("MS Shell Dlg 2", sans);
  QFont::insertSubstitutions("Arial", sans);
  QFont::insertSubstitutions("Tahoma", sans);
  QFont::insertSubstitutions("Times New Roman", serif);
  // PMingLiU: a CJK face first, else sans.
  QFont::insertSubstitutions(
      QString::fromUtf8("新細明體"),
      {"Noto Sans CJK TC", "AR PL UMing TW", "WenQuanYi Micro Hei", "DejaVu Sans", "Sans Serif"});
}

}  // namespace vcl::qt
