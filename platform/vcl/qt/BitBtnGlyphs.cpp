#include <QApplication>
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

}  // namespace

QIcon GlyphFor(TBitBtnKind kind, const String& glyph) {
  QStyle* style = QApplication::style();
  QStyle::StandardPixmap p = PixmapFor(kind);
  if (kind == TBitBtnKind::bkCustom) {
    if (glyph == "save")
      p = QStyle::SP_DialogSaveButton;
    else if (glyph == "open")
      p = QStyle::SP_DialogOpenButton;
  }
  if (p == QStyle::SP_CustomBase || !style) return {};
  QIcon icon = style->standardIcon(p);
  if (icon.isNull() && FallbackFor(p) != QStyle::SP_CustomBase) {
    icon = style->standardIcon(FallbackFor(p));
  }
  return icon;
}

}  // namespace vcl::qt
