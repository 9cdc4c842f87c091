#pragma once
// Conversions at the Qt boundary: byte texts as Latin-1, colours, fonts.
#include <QColor>
#include <QFont>
#include <QString>

#include "vcl/Graphics.h"

namespace vcl::qt {

// Every byte maps to the character of the same code, so all 256 round-trip.
inline QString ToQString(const String& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
inline String FromQString(const QString& s) {
  const QByteArray bytes = s.toLatin1();
  return String(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QColor ToQColor(TColor color);
// Font names are UTF-8; a missing Windows face falls back through fontconfig.
QFont ToQFont(const TFont& font);
// Maps the Windows faces the forms name onto families this desktop has.
void InstallFontSubstitutes();

}  // namespace vcl::qt
