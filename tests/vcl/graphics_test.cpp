// Colours and font sizes as owner-draw handlers see them.
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

namespace vcl::testing {
namespace {

// These tests cover colour lookup, the conversion between font height and point size, and a canvas
// that records its operations until a painter takes them over. They share no state and can run in
// any order.
TEST(ColorToRGB, ResolvesSystemColoursAndKeepsPlainOnes) {
  // Results keep red in the lowest byte: clRed gives 0x0000FF, and clInfoBk, 0xE1FFFF, has blue at
  // 0xE1.
  struct Case {
    TColor color;
    std::uint32_t rgb;
  } cases[] = {
      {clBtnFace, 0xF0F0F0},     {clWindow, 0xFFFFFF},   {clWindowText, 0x000000},
      {clCaptionText, 0x000000}, {clInfoBk, 0xE1FFFF},   {clBtnText, 0x000000},
      {clRed, 0x0000FF},         {clLime, 0x00FF00},     {0x00123456, 0x123456},
      {clDefault, 0xFFFFFF},     {0xFF0000FE, 0x000000},  // unknown system index
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
}

TEST(TFont, SizeFollowsHeightInPoints) {
  struct Case {
    int height, size;
  } cases[] = {{-11, 8}, {-13, 10}, {-16, 12}, {-12, 9}, {-19, 14}};
  // The pairs fit height * 72 / 96 rounded to the nearest point: 11 gives 8.25, so 8, and 13 gives
  // 9.75, so 10.
  for (const auto& c : cases) {
    TFont f;
    f.Height = c.height;
    EXPECT_EQ(f.Size(), c.size) << c.height;
  }
  TFont f;
  f.SetSize(9);  // one point less than a 10-point window font
  EXPECT_EQ(f.Height, -12);
}

TEST(TCanvas, RecordsWithoutAPainterAndDrawsThroughOne) {
  struct Log : TCanvas::Painter {
    int fills = 0, texts = 0;
    void FillRect(const TRect&, const TBrush&) override { ++fills; }
    void DrawText(const String&, const TRect&, unsigned, const TFont&) override { ++texts; }
  } painter;
  TCanvas canvas;
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect({0, 0, 10, 10});
  canvas.Font.Name = "Arial";
  canvas.DrawText("v2.0", {0, 0, 10, 10}, DT_SINGLELINE);
  // An ASSERT, because the lines below index both records.
  ASSERT_EQ(canvas.Recorded().size(), 2u);
  EXPECT_EQ(canvas.Recorded()[0].brush.Color, clBtnFace);
  EXPECT_EQ(canvas.Recorded()[1].text, "v2.0");
  EXPECT_EQ(canvas.Recorded()[1].font.Name, "Arial");
  EXPECT_EQ(canvas.Recorded()[1].flags, DT_SINGLELINE);
  canvas.SetPainter(&painter);
  canvas.FillRect({0, 0, 1, 1});
  canvas.DrawText("x", {0, 0, 1, 1}, 0);
  EXPECT_EQ(painter.fills, 1);
  EXPECT_EQ(painter.texts, 1);
  // Still two: with a painter set, calls go to it and are no longer recorded.
  EXPECT_EQ(canvas.Recorded().size(), 2u);
}

}  // namespace
}  // namespace vcl::testing
