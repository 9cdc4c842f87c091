// What stored forms set on panels, shapes and timers.
#include "StoredProperties.h"
#include "vcl/ExtCtrls.h"

namespace vcl::stored {

namespace {
// Both bevel rows convert through this one function, so BevelOuter and BevelInner accept the same
// four names.
TBevelCut BevelOf(const StoredValue& v) {
  return v.Enum<TBevelCut>({{"bvNone", TBevelCut::bvNone},
                            {"bvLowered", TBevelCut::bvLowered},
                            {"bvRaised", TBevelCut::bvRaised},
                            {"bvSpace", TBevelCut::bvSpace}});
}
}  // namespace

// The tables hold what these classes add to the base tables; a panel's or shape's Left and Width
// come from the table for TControl. TTimer is a plain component and no control, which is why it
// needs Left and Top rows of its own.
std::vector<ClassTable> ExtCtrlsTables() {
  using V = const StoredValue&;
  // The order of Enabled and Interval in a form does not matter. While the timer is loading, its
  // setters just store their values, and Loaded then starts it once: Enabled = True followed by
  // Interval = 500 never runs at the earlier interval.
  return {
      TableOf<TPanel>("TPanel",
                      {
                          {"BevelOuter", [](TPanel& p, V v) { p.SetBevelOuter(BevelOf(v)); }},
                          {"BevelInner", [](TPanel& p, V v) { p.SetBevelInner(BevelOf(v)); }},
                          // Accepted: the caption is drawn centred, as the peers draw it.
                          {"Alignment",
                           [](TPanel&, V v) {
                             // Enum is called for the conversion alone. Its result is dropped and
                             // the panel is left unnamed, so taLeftJustify changes nothing on it.
                             v.Enum<TAlignment>({{"taLeftJustify", TAlignment::taLeftJustify},
                                                 {"taRightJustify", TAlignment::taRightJustify},
                                                 {"taCenter", TAlignment::taCenter}});
                           }},
                      }),
      TableOf<TShape>("TShape",
                      {
                          {"Shape",
                           [](TShape& s, V v) {
                             // The names must match what a form's text says; the constants beside
                             // them are what SetShape compares with the current shape before it
                             // reports a change.
                             s.SetShape(
                                 v.Enum<TShapeType>({{"stRectangle", TShapeType::stRectangle},
                                                     {"stSquare", TShapeType::stSquare},
                                                     {"stRoundRect", TShapeType::stRoundRect},
                                                     {"stRoundSquare", TShapeType::stRoundSquare},
                                                     {"stEllipse", TShapeType::stEllipse},
                                                     {"stCircle", TShapeType::stCircle}}));
                           }},
                          {"Brush.Color", [](TShape& s, V v) { s.SetBrushColor(v.Color()); }},
                          {"Pen.Color", [](TShape& s, V v) { s.SetPenColor(v.Color()); }},
                      }),
      TableOf<TTimer>("TTimer",
                      {
                          {"Enabled", [](TTimer& t, V v) { t.SetEnabled(v.Bool()); }},
                          {"Interval", [](TTimer& t, V v) { t.SetInterval(v.Int()); }},
                          // Where the designer showed it.
                          {"Left", [](TTimer&, V v) { v.Int(); }},
                          {"Top", [](TTimer&, V v) { v.Int(); }},
                      }),
  };
}

}  // namespace vcl::stored
