// What stored forms set on every control: place, size, caption, state,
// colour, font, alignment; and on windowed controls, the tab order.
#include "StoredProperties.h"
#include "vcl/Controls.h"

namespace vcl::stored {

namespace {
// A font of its own: ParentFont goes off, as in the library.
template <class F>
void SetFontPart(TControl& c, F change) {
  // The change is made on a local TFont that goes back whole through SetFont. Reading Font()
  // afresh for each property lets a later part build on an earlier one: after Font.Name, the
  // Font.Height row starts from the font that already has the new name.
  TFont f = c.Font();
  change(f);
  c.SetFont(f);
}
}  // namespace

// Each row pairs a property name with a lambda that converts the stored value and calls the
// matching setter, so the setter's own checks apply to stored forms too. Dotted names are single
// keys, because the parser delivers "Font.Name" as one name.
std::vector<ClassTable> ControlsTables() {
  using V = const StoredValue&;
  // Lengths, Font.Height among them, are read with Scaled(), while TabOrder is a plain position
  // and is read with Int(). A new property that measures pixels belongs with the first kind.
  return {
      BaseTableOf<TWinControl>({
          {"TabStop", [](TWinControl& c, V v) { c.SetTabStop(v.Bool()); }},
          {"TabOrder", [](TWinControl& c, V v) { c.SetTabOrder(v.Int()); }},
      }),
      BaseTableOf<TControl>({
          {"Left", [](TControl& c, V v) { c.SetLeft(v.Scaled()); }},
          {"Top", [](TControl& c, V v) { c.SetTop(v.Scaled()); }},
          {"Width", [](TControl& c, V v) { c.SetWidth(v.Scaled()); }},
          {"Height", [](TControl& c, V v) { c.SetHeight(v.Scaled()); }},
          {"Caption", [](TControl& c, V v) { c.SetCaption(v.Str()); }},
          {"Visible", [](TControl& c, V v) { c.SetVisible(v.Bool()); }},
          {"Enabled", [](TControl& c, V v) { c.SetEnabled(v.Bool()); }},
          {"Color", [](TControl& c, V v) { c.SetColor(v.Color()); }},
          {"ParentColor", [](TControl& c, V v) { c.SetParentColor(v.Bool()); }},
          {"ParentFont", [](TControl& c, V v) { c.SetParentFont(v.Bool()); }},
          {"Align",
           [](TControl& c, V v) {
             // The enum type is spelled out because a braced list of pairs gives the template
             // nothing to deduce it from.
             c.SetAlign(v.Enum<TAlign>({{"alNone", TAlign::alNone},
                                        {"alTop", TAlign::alTop},
                                        {"alBottom", TAlign::alBottom},
                                        {"alLeft", TAlign::alLeft},
                                        {"alRight", TAlign::alRight},
                                        {"alClient", TAlign::alClient}}));
           }},
          {"Font.Name",
           [](TControl& c, V v) { SetFontPart(c, [&](TFont& f) { f.Name = v.Str(); }); }},
          {"Font.Height",
           [](TControl& c, V v) { SetFontPart(c, [&](TFont& f) { f.Height = v.Scaled(); }); }},
          {"Font.Charset",
           [](TControl& c, V v) { SetFontPart(c, [&](TFont& f) { f.Charset = v.Charset(); }); }},
          {"Font.Color",
           [](TControl& c, V v) { SetFontPart(c, [&](TFont& f) { f.Color = v.Color(); }); }},
          {"Font.Style",
           [](TControl& c, V v) { SetFontPart(c, [&](TFont& f) { f.Style = v.FontStyle(); }); }},
      }),
  };
}

}  // namespace vcl::stored
