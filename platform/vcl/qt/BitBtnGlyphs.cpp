/*
 * Turns a button kind into the icon shown on it, by way of Qt's standard pixmap values. GlyphFor
 * picks the value, tries the PNGs built into Qt when no real icon theme is set, then asks the
 * style, and last asks it for a near substitute. SP_CustomBase serves throughout as the mark for
 * "no picture", and a null QIcon is the result when nothing fits.
 */
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

#include "StdCtrlsPeers.h"

namespace vcl::qt {

namespace {

QStyle::StandardPixmap PixmapFor(TBitBtnKind kind) {
  switch (kind) {
    case TBitBtnKind::bkOK:
      return QStyle::SP_DialogOkButton;
    case TBitBtnKind::bkCancel:
      return QStyle::SP_DialogCancelButton;
    case TBitBtnKind::bkHelp:
      return QStyle::SP_DialogHelpButton;
    case TBitBtnKind::bkYes:
      return QStyle::SP_DialogYesButton;
    case TBitBtnKind::bkNo:
      return QStyle::SP_DialogNoButton;
    case TBitBtnKind::bkClose:
      return QStyle::SP_DialogCloseButton;
    case TBitBtnKind::bkAbort:
      return QStyle::SP_DialogAbortButton;
    case TBitBtnKind::bkRetry:
      return QStyle::SP_DialogRetryButton;
    case TBitBtnKind::bkIgnore:
      return QStyle::SP_DialogIgnoreButton;
    case TBitBtnKind::bkAll:
      return QStyle::SP_DialogYesToAllButton;
    case TBitBtnKind::bkCustom:
      break;
  }
  // Reached by bkCustom and by a value outside the enumeration; GlyphFor may still replace it for
  // a custom button.
  return QStyle::SP_CustomBase;
}

// Styles without a picture for the newer dialog kinds get a near one.
QStyle::StandardPixmap FallbackFor(QStyle::StandardPixmap p) {
  switch (p) {
    case QStyle::SP_DialogAbortButton:
      return QStyle::SP_BrowserStop;
    case QStyle::SP_DialogRetryButton:
      return QStyle::SP_BrowserReload;
    case QStyle::SP_DialogIgnoreButton:
      return QStyle::SP_MessageBoxWarning;
    case QStyle::SP_DialogYesToAllButton:
      return QStyle::SP_DialogYesButton;
    default:
      return QStyle::SP_CustomBase;
  }
}

// The picture the style itself shows for p when no desktop icon theme is
// in use, read as PNG: handed over as a file (QIcon::addFile), each picture
// would first be offered to every image plugin, which loads them all.
QIcon StockPicture(QStyle::StandardPixmap p) {
  const char* name = nullptr;
  switch (p) {
    case QStyle::SP_DialogOkButton:
      name = "standardbutton-ok";
      break;
    case QStyle::SP_DialogCancelButton:
      name = "standardbutton-cancel";
      break;
    case QStyle::SP_DialogHelpButton:
      name = "standardbutton-help";
      break;
    case QStyle::SP_DialogYesButton:
    // Both kinds share one picture here, so bkAll looks like bkYes.
    case QStyle::SP_DialogYesToAllButton:
      name = "standardbutton-yes";
      break;
    case QStyle::SP_DialogNoButton:
      name = "standardbutton-no";
      break;
    case QStyle::SP_DialogCloseButton:
      name = "standardbutton-close";
      break;
    case QStyle::SP_DialogSaveButton:
      name = "standardbutton-save";
      break;
    case QStyle::SP_DialogOpenButton:
      name = "standardbutton-open";
      break;
    case QStyle::SP_DialogAbortButton:
      name = "stop";
      break;
    case QStyle::SP_DialogRetryButton:
      name = "refresh";
      break;
    // SP_DialogIgnoreButton ends here, so bkIgnore gets the style's icon, or the warning sign from
    // FallbackFor when the style has none.
    default:
      return {};
  }
  QIcon icon;
  for (int size : {16, 24, 32}) {
    const QString file =
        QString(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(name).arg(size);
    // A missing size is skipped. If all three are missing the icon stays null, which sends
    // GlyphFor on to the style.
    if (!QFile::exists(file)) continue;
    QImageReader reader(file, "png");
    // Holds the reader to the PNG format named above instead of letting it probe for others.
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}

}  // namespace

QIcon GlyphFor(TBitBtnKind kind, const String& glyph) {
  QStyle* style = QApplication::style();
  QStyle::StandardPixmap p = PixmapFor(kind);
  // The glyph name counts for custom buttons only: "save" gives the save icon, an unknown name
  // leaves SP_CustomBase and so no icon, and bkOK ignores the name.
  if (kind == TBitBtnKind::bkCustom) {
    if (glyph == "save")
      p = QStyle::SP_DialogSaveButton;
    else if (glyph == "open")
      p = QStyle::SP_DialogOpenButton;
  }
  if (p == QStyle::SP_CustomBase || !style) return {};
  // A desktop's icon theme gives its own pictures through the style.
  const QString theme = QIcon::themeName();
  // Hicolor is the bare fallback theme, so it is treated like having no theme at all.
  if (theme.isEmpty() || theme == QLatin1String("hicolor"))
    if (QIcon stock = StockPicture(p); !stock.isNull()) return stock;
  QIcon icon = style->standardIcon(p);
  // With no icon from the style, bkRetry becomes SP_BrowserReload, while bkOK has no substitute
  // and stays null.
  if (icon.isNull() && FallbackFor(p) != QStyle::SP_CustomBase) {
    icon = style->standardIcon(FallbackFor(p));
  }
  return icon;
}

}  // namespace vcl::qt
