// What stored forms set on the form itself: client size, frame, place,
// size limits, and the design-time facts the loader takes as they come.
#include "StoredProperties.h"
#include "vcl/Forms.h"

namespace vcl::stored {

namespace {
// The member pointer lets four rows share this function. Changing one field per call shows
// SetConstraints which limit is new: at a scale of one, a stored MinWidth of 200 followed by a
// MaxWidth of 150 ends with both at 150.
void Constrain(TCustomForm& f, int TSizeConstraints::*field, const StoredValue& v) {
  TSizeConstraints c = f.Constraints();
  c.*field = v.Scaled();
  f.SetConstraints(c);
}
}  // namespace

// Rows that set something go through the form's public setters, so loading follows the same rules
// as code does. Those setters look at Loading() to keep the stored client size and to hold back
// the resize handlers.
std::vector<ClassTable> FormsTables() {
  using V = const StoredValue&;
  using F = TCustomForm;
  // ClientWidth and BorderStyle may come in either order, because SetBorderStyle applies the
  // stored client size again under the new frame.
  return {
      BaseTableOf<F>({
          {"ClientWidth", [](F& f, V v) { f.SetClientWidth(v.Scaled()); }},
          {"ClientHeight", [](F& f, V v) { f.SetClientHeight(v.Scaled()); }},
          {"BorderStyle",
           [](F& f, V v) {
             // One name picks one frame style; the form derives its frame from it, and bsNone also
             // takes away the system menu.
             f.SetBorderStyle(
                 v.Enum<TBorderStyle>({{"bsNone", TBorderStyle::bsNone},
                                       {"bsSingle", TBorderStyle::bsSingle},
                                       {"bsSizeable", TBorderStyle::bsSizeable},
                                       {"bsDialog", TBorderStyle::bsDialog},
                                       {"bsToolWindow", TBorderStyle::bsToolWindow},
                                       {"bsSizeToolWin", TBorderStyle::bsSizeToolWin}}));
           }},
          {"BorderIcons",
           [](F& f, V v) {
             // Here the value is a set, such as [biSystemMenu, biMinimize], and its names become
             // bits in one number. HasSystemMenu tests the biSystemMenu bit, so a form stored
             // without it ignores CloseRequested.
             f.SetBorderIcons(v.SetBits<unsigned>({{"biSystemMenu", biSystemMenu},
                                                   {"biMinimize", biMinimize},
                                                   {"biMaximize", biMaximize},
                                                   {"biHelp", biHelp}}));
           }},
          {"Position",
           [](F& f, V v) {
             // Position is a single choice, so it is read as an enum and not as a set like the
             // icons above.
             f.SetPosition(v.Enum<TPosition>({{"poDesigned", TPosition::poDesigned},
                                              {"poDefault", TPosition::poDefault},
                                              {"poScreenCenter", TPosition::poScreenCenter},
                                              {"poDesktopCenter", TPosition::poDesktopCenter},
                                              {"poMainFormCenter", TPosition::poMainFormCenter}}));
           }},
          {"Constraints.MinWidth", [](F& f, V v) { Constrain(f, &TSizeConstraints::MinWidth, v); }},
          {"Constraints.MinHeight",
           [](F& f, V v) { Constrain(f, &TSizeConstraints::MinHeight, v); }},
          {"Constraints.MaxWidth", [](F& f, V v) { Constrain(f, &TSizeConstraints::MaxWidth, v); }},
          {"Constraints.MaxHeight",
           [](F& f, V v) { Constrain(f, &TSizeConstraints::MaxHeight, v); }},
          // Already taken for scaling; the form keeps the screen's 96 once scaled.
          {"PixelsPerInch", [](F& f, V) { f.SetPixelsPerInch(96); }},
          // Accepted: design-time facts with nothing to draw here.
          {"TextHeight", [](F&, V v) { v.Int(); }},
          {"Scaled", [](F&, V v) { v.Bool(); }},
          {"OldCreateOrder", [](F&, V v) { v.Bool(); }},
          {"HorzScrollBar.Visible", [](F&, V v) { v.Bool(); }},
          {"VertScrollBar.Visible", [](F&, V v) { v.Bool(); }},
      }),
  };
}

}  // namespace vcl::stored
