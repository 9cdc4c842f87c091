// Stand-ins for the forms' Windows faces where neither DejaVu nor Liberation
// is installed (the test's fontconfig has the URW base 35 alone): narrowed to
// fit, and still upright unless the form asks for italics.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <cstdlib>

#include "QtText.h"

namespace vcl::qt::testing {
namespace {

bool Slanted(const QFont& f) {
  const QRawFont raw = QRawFont::fromFont(f);
  const QString style = raw.styleName();
  return raw.style() != QFont::StyleNormal || style.contains("Italic", Qt::CaseInsensitive) ||
         style.contains("Oblique", Qt::CaseInsensitive);
}

TEST(UprightFont, StandInsKeepTheSlantAsked) {
  // Before fontconfig first runs: it reads its configuration once.
  setenv("FONTCONFIG_FILE", WITHOUT_DEJAVU_FONTS_CONF, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "upright_font_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  InstallFontSubstitutes();
  ASSERT_FALSE(QFontDatabase::hasFamily("DejaVu Sans")) << "the test's fontconfig is not in use";
  ASSERT_TRUE(QFontDatabase::hasFamily("Nimbus Sans")) << "fonts-urw-base35 is missing";

  struct Case {
    const char* face;
    unsigned style;
    bool slanted;
  } cases[] = {
      {"MS Sans Serif", 0, false},
      {"MS Sans Serif", static_cast<unsigned>(TFontStyle::Bold), false},
      {"Arial", 0, false},
      {"Times New Roman", 0, false},
      {"MS Sans Serif", static_cast<unsigned>(TFontStyle::Italic), true},
  };
  for (const Case& c : cases) {
    TFont font;
    font.Name = c.face;
    font.Height = -11;
    font.Style = c.style;
    const QFont q = ToQFont(font);
    EXPECT_EQ(Slanted(q), c.slanted) << c.face << " " << c.style << " drawn in "
                                     << QRawFont::fromFont(q).familyName().toStdString() << " "
                                     << QRawFont::fromFont(q).styleName().toStdString();
    EXPECT_LT(q.stretch(), 100) << c.face << ": a stand-in is narrowed";
  }
}

}  // namespace
}  // namespace vcl::qt::testing
