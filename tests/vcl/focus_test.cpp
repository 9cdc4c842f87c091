// Tab order and tab stops, the window manager's close request and the
// smallest size a user may give a form.
#include <gtest/gtest.h>

#include "vcl_fixture.h"

namespace vcl::testing {
namespace {

class FocusTest : public VclTest {
 protected:
  FocusTest() {
    app().CreateForm(form);
    form->SetBounds(0, 0, 344, 289);
    form->Show();
  }
  template <class T>
  T* Add(TWinControl* parent, int l, int t, int w = 80, int h = 20) {
    auto* c = new T(form);
    c->SetBounds(l, t, w, h);
    c->SetParent(parent);
    return c;
  }
  std::vector<TWinControl*> Walk(const TWinControl* from, bool forward, int steps) {
    std::vector<TWinControl*> seen;
    for (int i = 0; i < steps; ++i) {
      from = form->NextTabStop(from, forward);
      seen.push_back(const_cast<TWinControl*>(from));
    }
    return seen;
  }
  TForm* form;
};

TEST_F(FocusTest, TabOrderWithinEachParentAndNewControlsLast) {
  auto* a = Add<TEdit>(form, 8, 8);
  auto* group = Add<TGroupBox>(form, 8, 40, 200, 100);
  auto* inner1 = Add<TEdit>(group, 8, 20);
  auto* inner2 = Add<TEdit>(group, 8, 50);
  auto* b = Add<TButton>(form, 8, 150);
  EXPECT_EQ(b->TabOrder(), 2);  // appended: a, group, b
  EXPECT_EQ(inner2->TabOrder(), 1);
  b->SetTabOrder(0);
  inner2->SetTabOrder(0);
  inner1->SetTabOrder(1);
  auto* late = Add<TEdit>(form, 8, 180);  // made later, no order of its own: last
  EXPECT_EQ(form->TabList(), (std::vector<TWinControl*>{b, a, group, inner2, inner1, late}));
  // The group box is no stop itself; its children are.
  EXPECT_EQ(form->TabStops(), (std::vector<TWinControl*>{b, a, inner2, inner1, late}));
  EXPECT_EQ(Walk(nullptr, true, 6), (std::vector<TWinControl*>{b, a, inner2, inner1, late, b}));
  EXPECT_EQ(Walk(b, false, 2), (std::vector<TWinControl*>{late, inner1}));
}

TEST_F(FocusTest, ControlsThatCannotTakeTheFocusAreSkipped) {
  auto* first = Add<TEdit>(form, 8, 8);
  auto* noStop = Add<TEdit>(form, 8, 40);
  auto* disabled = Add<TEdit>(form, 8, 70);
  auto* hidden = Add<TEdit>(form, 8, 100);
  auto* panel = Add<TPanel>(form, 8, 130, 200, 60);
  auto* inHiddenPanel = Add<TEdit>(panel, 8, 8);
  auto* hUR = Add<TEdit>(form, 32, 560, 137, 28);  // below the window's edge
  auto* clipped = Add<TEdit>(panel, 250, 8);       // beyond its panel's right edge
  auto* partly = Add<TEdit>(form, 300, 250);       // half inside: seen, so a stop
  auto* last = Add<TButton>(form, 8, 200);
  noStop->SetTabStop(false);
  disabled->SetEnabled(false);
  hidden->Hide();
  EXPECT_FALSE(hUR->InsideParents());
  EXPECT_FALSE(clipped->InsideParents());
  EXPECT_TRUE(partly->InsideParents());
  EXPECT_TRUE(inHiddenPanel->InsideParents());
  EXPECT_EQ(form->TabStops(), (std::vector<TWinControl*>{first, inHiddenPanel, partly, last}));
  panel->Hide();
  EXPECT_EQ(form->TabStops(), (std::vector<TWinControl*>{first, partly, last}));
  // From a control that is no stop, Tab goes on from its place.
  EXPECT_EQ(form->NextTabStop(disabled, true), partly);
  EXPECT_EQ(form->NextTabStop(noStop, false), first);
  // The window grows over the hidden field: now it is seen and reached.
  form->SetBounds(0, 0, 344, 620);
  EXPECT_EQ(form->NextTabStop(disabled, true), hUR);
}

TEST_F(FocusTest, NoStopsAtAll) {
  Add<TProgressBar>(form, 16, 8, 305, 25);
  EXPECT_EQ(form->NextTabStop(nullptr, true), nullptr);
}

struct CloseCase {
  const char* name;
  TBorderStyle style;
  TBorderIcons icons;
  bool closes;
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class CloseRequestTest : public VclTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequestTest, OnlyAFormWithASystemMenuTakesIt) {
  TForm* main = nullptr;
  TForm* form = nullptr;
  app().CreateForm(main);
  app().CreateForm(form);
  form->SetBorderStyle(GetParam().style);
  form->SetBorderIcons(GetParam().icons);
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  form->Show();
  EXPECT_EQ(form->HasSystemMenu(), GetParam().closes);
  EXPECT_EQ(form->CloseRequested(), GetParam().closes);
  EXPECT_EQ(closes, GetParam().closes ? 1 : 0);
  EXPECT_EQ(form->Visible(), !GetParam().closes);
  // Code may always close it.
  form->Show();
  form->Close();
  EXPECT_FALSE(form->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CloseRequestTest,
    ::testing::Values(CloseCase{"Default", TBorderStyle::bsSizeable,
                                biSystemMenu | biMinimize | biMaximize, true},
                      CloseCase{"NoIcons", TBorderStyle::bsSingle, 0, false},
                      CloseCase{"MinimiseOnly", TBorderStyle::bsSizeable, biMinimize, false},
                      CloseCase{"NoFrame", TBorderStyle::bsNone, biSystemMenu, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusTest, CloseRequestOnAModalFormWithoutSystemMenuKeepsTheLoopRunning) {
  TForm* progress = nullptr;
  app().CreateForm(progress);
  progress->SetBorderIcons(0);
  int ticks = 0;
  auto id = sched().AddTimer([&] {
    if (++ticks == 1) {
      EXPECT_FALSE(progress->CloseRequested());
    }
    if (ticks == 3) progress->SetModalResult(mrOk);
  });
  sched().StartTimer(id, 300);
  EXPECT_EQ(progress->ShowModal(), mrOk);
  EXPECT_EQ(ticks, 3);
  sched().RemoveTimer(id);
}

TEST_F(FocusTest, MinimumSizeFromConstraintsAndOnCanResize) {
  EXPECT_EQ(form->MinimumSize(), (TSize{0, 0}));
  form->SetConstraints({313, 225, 0, 0});
  EXPECT_EQ(form->MinimumSize(), (TSize{313, 225}));
  form->OnCanResize = [](TObject*, int& w, int& h, bool&) {
    w = std::max(w, 540);
    h = std::max(h, 200);
  };
  EXPECT_EQ(form->MinimumSize(), (TSize{540, 225}));
  // A form that takes no resize at all stays as large as it is.
  form->OnCanResize = [](TObject*, int&, int&, bool& resize) { resize = false; };
  EXPECT_EQ(form->MinimumSize(), (TSize{form->Width(), form->Height()}));
}

}  // namespace
}  // namespace vcl::testing
