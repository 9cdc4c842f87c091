// What stored forms set on labels, edits, combo boxes, list boxes, buttons,
// check boxes, radio buttons (group boxes take only what every control does).
#include "StoredProperties.h"
#include "vcl/StdCtrls.h"

namespace vcl::stored {

namespace {
// Labels use the result; check boxes and radio buttons call this only to read the value and then
// drop it.
TAlignment AlignmentOf(const StoredValue& v) {
  return v.Enum<TAlignment>({{"taLeftJustify", TAlignment::taLeftJustify},
                             {"taRightJustify", TAlignment::taRightJustify},
                             {"taCenter", TAlignment::taCenter}});
}
}  // namespace

// Each table pairs property names with setters that read the stored value as the type wanted. The
// form loader tries the tables of the classes an object is and runs the first setter whose name
// matches. A name found in none stops the load, so properties without effect here still need an
// entry.
std::vector<ClassTable> StdCtrlsTables() {
  using V = const StoredValue&;
  // Setters run in the order of the stored text, not of these rows. A combo box accepts ItemIndex
  // before Items.Strings because it holds the index until Loaded, but a list box checks it at once
  // and needs its items first. TGroupBox has no rows yet must be listed, since components are also
  // constructed from these tables.
  return {
      TableOf<TLabel>("TLabel",
                      {
                          {"AutoSize", [](TLabel& l, V v) { l.SetAutoSize(v.Bool()); }},
                          {"Transparent", [](TLabel& l, V v) { l.SetTransparent(v.Bool()); }},
                          {"Alignment", [](TLabel& l, V v) { l.SetAlignment(AlignmentOf(v)); }},
                          {"Layout",
                           [](TLabel&, V v) {
                             // The value is read and then dropped; the numbers go nowhere, so a
                             // stored layout does not change the label.
                             v.Enum<int>({{"tlTop", 0}, {"tlCenter", 1}, {"tlBottom", 2}});
                           }},
                      }),
      TableOf<TEdit>("TEdit",
                     {
                         {"Text", [](TEdit& e, V v) { e.SetText(v.Str()); }},
                         {"MaxLength", [](TEdit& e, V v) { e.SetMaxLength(v.Int()); }},
                         {"ReadOnly", [](TEdit& e, V v) { e.SetReadOnly(v.Bool()); }},
                         // Accepted: edits keep their stored height.
                         {"AutoSize", [](TEdit&, V v) { v.Bool(); }},
                     }),
      TableOf<TComboBox>(
          "TComboBox",
          {
              {"Text", [](TComboBox& c, V v) { c.SetText(v.Str()); }},
              {"Items.Strings", [](TComboBox& c, V v) { c.Items().Assign(v.Strings()); }},
              {"ItemIndex", [](TComboBox& c, V v) { c.SetItemIndex(v.Int()); }},
              {"MaxLength", [](TComboBox& c, V v) { c.SetMaxLength(v.Int()); }},
              // Accepted: the peer sizes its rows.
              {"ItemHeight", [](TComboBox&, V v) { v.Int(); }},
              {"Style",
               [](TComboBox& c, V v) {
                 // While loading, SetStyle records the style without touching the text, and Loaded
                 // later fits text and selection to it. The style may therefore stand before or
                 // after the items and the index.
                 c.SetStyle(
                     v.Enum<TComboBoxStyle>({{"csDropDown", TComboBoxStyle::csDropDown},
                                             {"csSimple", TComboBoxStyle::csSimple},
                                             {"csDropDownList", TComboBoxStyle::csDropDownList}}));
               }},
          }),
      TableOf<TListBox>(
          "TListBox",
          {
              {"Items.Strings", [](TListBox& l, V v) { l.Items().Assign(v.Strings()); }},
              {"ItemIndex", [](TListBox& l, V v) { l.SetItemIndex(v.Int()); }},
              {"ItemHeight", [](TListBox& l, V v) { l.SetItemHeight(v.Int()); }},
          }),
      TableOf<TCheckBox>("TCheckBox",
                         {
                             {"Checked", [](TCheckBox& b, V v) { b.SetChecked(v.Bool()); }},
                             // Accepted: which side the box sits on is the peer's look.
                             {"Alignment", [](TCheckBox&, V v) { AlignmentOf(v); }},
                         }),
      TableOf<TRadioButton>("TRadioButton",
                            {
                                {"Checked", [](TRadioButton& b, V v) { b.SetChecked(v.Bool()); }},
                                {"Alignment", [](TRadioButton&, V v) { AlignmentOf(v); }},
                            }),
      TableOf<TButton>(
          "TButton",
          {
              {"Default", [](TButton& b, V v) { b.SetDefault(v.Bool()); }},
              {"Cancel", [](TButton& b, V v) { b.SetCancel(v.Bool()); }},
              {"ModalResult", [](TButton& b, V v) { b.SetModalResult(v.ModalResult()); }},
          }),
      TableOf<TGroupBox>("TGroupBox", {}),
  };
}

}  // namespace vcl::stored
