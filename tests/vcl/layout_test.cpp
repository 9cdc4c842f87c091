// Alignment, form sizes with constraints and OnCanResize, the status bar.
#include <gtest/gtest.h>

#include "vcl_fixture.h"

namespace vcl::testing {
namespace {

class LayoutTest : public VclTest {
 protected:
  LayoutTest() {
    app().CreateForm(form);
    form->SetBounds(0, 0, 540, 400);
  }
  template <class T>
  T* Add(TWinControl* parent, TAlign align, int l, int t, int w, int h) {
    auto* c = new T(form);
    c->SetBounds(l, t, w, h);
    c->SetParent(parent);
    c->SetAlign(align);
    return c;
  }
  TForm* form;
};

TEST_F(LayoutTest, AlignedChildrenShareTheClientArea) {
  // The main window's frame: connection bar, margins, gap, status bar, group
  // (whose children stay below its caption line and inside its frame). They
  // share the client area, 532 x 369 of a sizeable 540 x 400.
  auto* bar = Add<TPanel>(form, TAlign::alTop, 0, 0, 10, 100);
  auto* left = Add<TPanel>(form, TAlign::alLeft, 0, 0, 11, 10);
  auto* right = Add<TPanel>(form, TAlign::alRight, 0, 0, 10, 10);
  auto* gap = Add<TPanel>(form, TAlign::alBottom, 0, 300, 10, 12);
  auto* status = new TStatusBar(form);  // docked at the bottom by itself
  status->SetBounds(0, 350, 0, 19);
  status->SetParent(form);
  auto* group = Add<TGroupBox>(form, TAlign::alClient, 0, 0, 1, 1);
  auto* list = Add<TPanel>(group, TAlign::alLeft, 0, 0, 216, 1);
  auto* func = Add<TPanel>(group, TAlign::alClient, 0, 0, 1, 1);
  auto* fixed = Add<TButton>(form, TAlign::alNone, 30, 283, 178, 33);

  struct Row {
    const char* name;
    TControl* c;
    TRect r;
  } rows[] = {
      {"bar", bar, {0, 0, 532, 100}},         {"status", status, {0, 350, 532, 369}},
      {"gap", gap, {0, 338, 532, 350}},       {"left", left, {0, 100, 11, 338}},
      {"right", right, {522, 100, 532, 338}}, {"group", group, {11, 100, 522, 338}},
      {"list", list, {2, 16, 218, 236}},      {"func", func, {218, 16, 509, 236}},
      {"fixed", fixed, {30, 283, 208, 316}},
  };
  for (const auto& r : rows) EXPECT_EQ(r.c->BoundsRect(), r.r) << r.name;

  form->SetBounds(0, 0, 600, 500);  // a resize lays out again, down the tree
  EXPECT_EQ(status->BoundsRect(), (TRect{0, 450, 592, 469}));
  EXPECT_EQ(func->BoundsRect(), (TRect{218, 16, 569, 336}));

  gap->Hide();  // hiding a docked child gives its room to the others
  EXPECT_EQ(group->BoundsRect(), (TRect{11, 100, 582, 450}));
  bar->SetHeight(50);
  EXPECT_EQ(group->BoundsRect(), (TRect{11, 50, 582, 450}));
  left->SetAlign(TAlign::alNone);
  EXPECT_EQ(group->BoundsRect(), (TRect{0, 50, 582, 450}));
}

TEST_F(LayoutTest, OnlyTheVisibleClientPanelFills) {
  auto* spacer = Add<TPanel>(form, TAlign::alBottom, 0, 0, 10, 10);
  std::vector<TPanel*> panels;
  for (int i = 0; i < 3; ++i) panels.push_back(Add<TPanel>(form, TAlign::alClient, 5, 5, 20, 20));
  for (auto* p : panels) p->Hide();
  panels[1]->Show();
  EXPECT_EQ(panels[1]->BoundsRect(), (TRect{0, 0, 532, 359}));
  EXPECT_EQ(spacer->BoundsRect(), (TRect{0, 359, 532, 369}));
}

TEST_F(LayoutTest, CanResizeThenConstraintsThenOnResize) {
  std::vector<std::string> log;
  form->OnCanResize = [&](TObject*, int& w, int& h, bool&) {
    log.push_back("can " + std::to_string(w) + "x" + std::to_string(h));
    if (w < 540) w = 540;
    if (h < 400) h = 400;
  };
  form->OnResize = [&](TObject*) {
    log.push_back("resize " + std::to_string(form->Width()) + "x" + std::to_string(form->Height()));
  };
  TSizeConstraints c;
  c.MaxWidth = 800;
  form->SetConstraints(c);
  struct Step {
    int w, h;
    int wantW, wantH;
    std::vector<std::string> log;
  } steps[] = {
      {300, 200, 540, 400, {"can 300x200"}},  // stopped at the minimum: no change, no OnResize
      {700, 450, 700, 450, {"can 700x450", "resize 700x450"}},
      {900, 450, 800, 450, {"can 900x450", "resize 800x450"}},  // the constraint wins
  };
  for (const auto& s : steps) {
    log.clear();
    form->SetBounds(0, 0, s.w, s.h);
    EXPECT_EQ(form->Width(), s.wantW);
    EXPECT_EQ(form->Height(), s.wantH);
    EXPECT_EQ(log, s.log) << s.w << "x" << s.h;
  }
}

TEST_F(LayoutTest, CanResizeMayRefuse) {
  form->OnCanResize = [](TObject*, int&, int&, bool& resize) { resize = false; };
  form->SetBounds(10, 10, 100, 100);
  EXPECT_EQ(form->BoundsRect(), (TRect{0, 0, 540, 400}));
}

TEST_F(LayoutTest, ConstraintsClampTheSizeAtOnce) {
  int resizes = 0;
  form->OnResize = [&](TObject*) { ++resizes; };
  // The order the programs use: max height, max width, min height, min width.
  struct Step {
    int TSizeConstraints::*field;
    int value;
    int w, h;
  } steps[] = {
      {&TSizeConstraints::MaxHeight, 369, 540, 369},
      {&TSizeConstraints::MaxWidth, 408, 408, 369},
      {&TSizeConstraints::MinHeight, 369, 408, 369},
      {&TSizeConstraints::MinWidth, 408, 408, 369},
  };
  for (const auto& s : steps) {
    TSizeConstraints c = form->Constraints();
    c.*s.field = s.value;
    form->SetConstraints(c);
    EXPECT_EQ(form->Width(), s.w);
    EXPECT_EQ(form->Height(), s.h);
  }
  EXPECT_EQ(resizes, 2);
  form->SetWidth(1000);
  EXPECT_EQ(form->Width(), 408);
  // A smaller maximum drags the minimum down with it.
  TSizeConstraints c = form->Constraints();
  c.MaxHeight = 289;
  form->SetConstraints(c);
  EXPECT_EQ(form->Constraints().MinHeight, 289);
  EXPECT_EQ(form->Height(), 289);
}

class StatusBarTest : public LayoutTest {
 protected:
  StatusBarTest() : bar(new TStatusBar(form)) {
    bar->SetParent(form);
    for (int w : {200, 200, 50, 80}) bar->AddPanel()->SetWidth(w);
  }
  TStatusBar* bar;
};

TEST_F(StatusBarTest, PanelsGoLeftToRightAndTheLastReachesTheEnd) {
  EXPECT_EQ(bar->Width(), 532);  // the client width of a sizeable 540
  EXPECT_EQ(bar->Align(), TAlign::alBottom);
  TRect want[] = {{0, 0, 200, 19}, {200, 0, 400, 19}, {400, 0, 450, 19}, {450, 0, 532, 19}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->PanelRect(i), want[i]) << i;
  EXPECT_EQ(bar->Panels(2)->Index(), 2);
  // Painted as the native bar lays its parts out: 2 between panels and above
  // them, then a sunken edge of 1 around what OnDrawPanel gets.
  EXPECT_EQ(bar->PanelEdgeRect(0), (TRect{0, 2, 200, 19}));
  EXPECT_EQ(bar->PanelDrawRect(0), (TRect{1, 3, 199, 18}));
  EXPECT_EQ(bar->PanelEdgeRect(3), (TRect{452, 2, 532, 19}));
  EXPECT_EQ(bar->PanelDrawRect(3), (TRect{453, 3, 531, 18}));
  EXPECT_THROW(bar->PanelRect(4), EListError);
}

TEST_F(StatusBarTest, PaintPreparesTheBrushForEveryOwnerDrawnPanel) {
  bar->Panels(0)->SetText("Ready");
  bar->Panels(3)->SetStyle(TStatusPanelStyle::psOwnerDraw);
  bar->Panels(3)->SetText("v2.0");
  std::vector<std::pair<int, TRect>> drawn;
  bar->OnDrawPanel = [&](TStatusBar* b, TStatusPanel* p, const TRect& r) {
    drawn.emplace_back(p->Index(), r);
    EXPECT_EQ(b->Canvas().Brush, (TBrush{clBtnFace, TBrushStyle::Solid}));
    b->Canvas().Brush.Color = clRed;  // spoils it for the next panel
    b->Canvas().FillRect(r);
    // The handler turns every panel owner-drawn, as the program does.
    for (int i = 0; i < b->PanelCount(); ++i)
      b->Panels(i)->SetStyle(TStatusPanelStyle::psOwnerDraw);
  };
  bar->Paint();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, 3);
  EXPECT_EQ(drawn[0].second, bar->PanelDrawRect(3));
  // The text panels drew their text themselves.
  const auto& ops = bar->Canvas().Recorded();
  int texts = 0;
  for (const auto& op : ops)
    if (op.kind == TCanvas::Op::Text && op.text == "Ready") ++texts;
  EXPECT_EQ(texts, 1);
  drawn.clear();
  bar->Paint();  // now all four are owner-drawn
  ASSERT_EQ(drawn.size(), 4u);
}

}  // namespace
}  // namespace vcl::testing

namespace vcl::testing {
namespace {

TEST_F(LayoutTest, FontsAndColoursFollowTheParentUntilSetOwn) {
  auto* panel = Add<TPanel>(form, TAlign::alNone, 0, 0, 10, 10);
  auto* label = Add<TLabel>(panel, TAlign::alNone, 0, 0, 10, 10);
  auto* own = Add<TLabel>(panel, TAlign::alNone, 0, 0, 10, 10);
  TFont arial;
  arial.Name = "Arial";
  own->SetFont(arial);
  EXPECT_FALSE(own->ParentFont());

  TFont big = form->Font();
  big.Height = -16;
  form->SetFont(big);  // down through the panel to the label, not to `own`
  EXPECT_EQ(panel->Font(), big);
  EXPECT_EQ(label->Font(), big);
  EXPECT_EQ(own->Font().Name, "Arial");
  own->SetParentFont(true);
  EXPECT_EQ(own->Font(), big);

  panel->SetColor(clInfoBk);  // labels take their parent's colour
  EXPECT_EQ(label->Color(), clInfoBk);
  label->SetColor(clRed);
  panel->SetColor(clWindow);
  EXPECT_EQ(label->Color(), clRed);
  EXPECT_EQ(own->Color(), clWindow);
}

}  // namespace
}  // namespace vcl::testing
