// What the self-drawn peers paint follows the model.
#include <QImage>

#include "QtText.h"
#include "peer_fixture.h"

namespace vcl::qt::testing {
namespace {

using Drawing = PeerTest;

// Grabbing renders the widget into a pixmap, so the form need not be shown first. A 49 x 25 widget
// is read at pixel (24, 12).
QColor Centre(QWidget* w) {
  const QImage image = w->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(Drawing, ShapeFillFollowsTheModelColour) {
  TForm* form = NewForm("serialForm");
  auto* lamp = Add<TShape>(form, "shStatus", 13, 176, 49, 25);
  lamp->SetShape(TShapeType::stCircle);
  lamp->SetBrushColor(clRed);
  EXPECT_EQ(Centre(WidgetOf(lamp)), QColor(255, 0, 0));
  lamp->SetBrushColor(clLime);
  EXPECT_EQ(Centre(WidgetOf(lamp)), QColor(0, 255, 0));
  lamp->SetBrushColor(clBtnFace);  // a system colour, resolved
  const std::uint32_t face = ColorToRGB(clBtnFace);
  // ColorToRGB keeps red in the lowest byte, then green, then blue: 0xC0A080 would be red 0x80,
  // green 0xA0, blue 0xC0. The last shift has no mask, so it relies on the top byte being zero.
  EXPECT_EQ(Centre(WidgetOf(lamp)), QColor(face & 0xFF, (face >> 8) & 0xFF, face >> 16));
}

TEST_F(Drawing, CircleLeavesTheCornersToTheParent) {
  TForm* form = NewForm("serialForm");
  form->SetColor(clWhite);
  auto* lamp = Add<TShape>(form, "shStatus", 0, 0, 49, 25);
  lamp->SetShape(TShapeType::stCircle);
  lamp->SetBrushColor(clGreen);
  lamp->SetPenColor(clGreen);
  // The form is grabbed, not the lamp, so the lamp's corners show what the parent painted. With
  // the lamp at 0, 0 its pixels have the same coordinates in the form's image.
  const QImage image = WidgetOf(form)->grab().toImage();
  EXPECT_EQ(image.pixelColor(24, 12), QColor(0, 128, 0));
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));  // outside the circle
}

TEST_F(Drawing, CheckAndRadioTakeTheirPanelsColour) {
  TForm* form = NewForm("Form1");
  auto* panel = Add<TPanel>(form, "P_Secure", 0, 0, 200, 100);
  panel->SetColor(clInfoBk);
  auto* check = Add<TCheckBox>(panel, "Security_Chk", 10, 10, 150, 21);
  auto* radio = Add<TRadioButton>(panel, "Role_Master_Rd", 10, 40, 150, 21);
  const std::uint32_t bk = ColorToRGB(clInfoBk);
  const QColor want(bk & 0xFF, (bk >> 8) & 0xFF, bk >> 16);
  // The list type is spelled out because the two pointers differ in type and a bare brace list
  // would not deduce.
  for (TControl* c : std::initializer_list<TControl*>{check, radio}) {
    const QImage image = WidgetOf(c)->grab().toImage();
    // Right of the caption: nothing but background.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2), want) << c->Name();
  }
}

TEST_F(Drawing, StatusBarPanelsArePaintedByTheModel) {
  TForm* form = NewForm("Form1", 540, 400);
  auto* bar = new TStatusBar(form);
  bar->SetName("StatusBar1");
  bar->SetParent(form);
  // Both panels ask for 100, yet the second is expected to reach x 531 below: the last panel takes
  // the rest of the bar.
  for (int i = 0; i < 2; ++i) bar->AddPanel()->SetWidth(100);
  bar->Panels(0)->SetText("reading");
  bar->Panels(1)->SetStyle(TStatusPanelStyle::psOwnerDraw);
  std::vector<TRect> drawn;
  bar->OnDrawPanel = [&](TStatusBar* b, TStatusPanel*, const TRect& r) {
    drawn.push_back(r);
    b->Canvas().Brush.Color = clBlue;
    b->Canvas().FillRect(r);
  };
  QWidget* w = WidgetOf(bar);
  ASSERT_NE(w, nullptr);
  // QRect's bottom is the last row inside, top + height - 1, so 368 is the final row of a client
  // area 369 high.
  EXPECT_EQ(w->geometry().bottom(), 368);  // docked at the bottom of the 532 x 369 client area
  const QImage image = w->grab().toImage();
  // Only the second panel is owner-drawn, so one grab calls the handler once. This must hold
  // before drawn[0] is read.
  ASSERT_EQ(drawn.size(), 1u);
  // The handler gets the panel inside its edge: what it paints keeps the
  // panel's inset from the separator, the edge and the gap stay drawn.
  const TRect r = bar->PanelDrawRect(1);
  EXPECT_EQ(drawn[0], r);
  EXPECT_EQ(r, (TRect{103, 3, 531, 18}));
  EXPECT_EQ(image.pixelColor((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), QColor(0, 0, 255));
  // Row 8 crosses the side edges between the panels. With r.Left at 103 the three checks read x
  // 102, 101 and 99, the last being the final column of the first panel.
  EXPECT_EQ(image.pixelColor(r.Left - 1, 8), qt::ToQColor(clBtnShadow)) << "its sunken edge";
  EXPECT_EQ(image.pixelColor(r.Left - 2, 8), qt::ToQColor(clBtnFace)) << "the gap";
  EXPECT_EQ(image.pixelColor(r.Left - 4, 8), qt::ToQColor(clBtnHighlight)) << "the edge before";
  // The text panel: button face with dark text somewhere in it.
  const TRect t = bar->PanelRect(0);
  bool dark = false;
  for (int x = t.Left; x < t.Right; ++x)
    for (int y = t.Top; y < t.Bottom; ++y) dark |= image.pixelColor(x, y).lightness() < 100;
  EXPECT_TRUE(dark);
}

TEST_F(Drawing, PanelCaptionIsCentred) {
  TForm* form = NewForm("Form1");
  auto* panel = Add<TPanel>(form, "Panel1", 0, 0, 200, 60);
  panel->SetColor(clWhite);
  // Without a bevel, and on white, the caption is the only thing dark enough to count in the scan
  // below.
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetCaption("Please Select Function to Set");
  const QImage image = WidgetOf(panel)->grab().toImage();
  // The bounds start inside out, so right stays -1 if no dark pixel is found and the ASSERT stops
  // the test.
  int left = image.width(), right = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y).lightness() < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0);
  // Ink from x 30 to 170 in a 200 wide panel would give 100, the exact middle. The 3 pixels of
  // slack allow for uneven space around the first and last glyphs.
  EXPECT_NEAR((left + right) / 2.0, image.width() / 2.0, 3);
}

}  // namespace
}  // namespace vcl::qt::testing
