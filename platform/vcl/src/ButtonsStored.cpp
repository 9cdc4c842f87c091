// What stored forms set on bitmap buttons: the kind, a glyph, its place.
#include "StoredProperties.h"
#include "vcl/Buttons.h"

namespace vcl::stored {

// Pairs each stored property name with a function that converts the stored value and calls the
// matching setter of TBitBtn. Going through the setters means the widget set is notified and side
// effects apply just as when code sets the property.
std::vector<ClassTable> ButtonsTables() {
  using V = const StoredValue&;
  return {
      TableOf<TBitBtn>("TBitBtn",
                       {
                           {"Kind",
                            [](TBitBtn& b, V v) {
                              // SetKind also sets caption, roles and modal result. While the
                              // button is loading it keeps a caption that is already there, so one
                              // stored as "Save" with bkOK stays "Save" and still gets mrOk.
                              b.SetKind(v.Enum<TBitBtnKind>({{"bkCustom", TBitBtnKind::bkCustom},
                                                             {"bkOK", TBitBtnKind::bkOK},
                                                             {"bkCancel", TBitBtnKind::bkCancel},
                                                             {"bkHelp", TBitBtnKind::bkHelp},
                                                             {"bkYes", TBitBtnKind::bkYes},
                                                             {"bkNo", TBitBtnKind::bkNo},
                                                             {"bkClose", TBitBtnKind::bkClose},
                                                             {"bkAbort", TBitBtnKind::bkAbort},
                                                             {"bkRetry", TBitBtnKind::bkRetry},
                                                             {"bkIgnore", TBitBtnKind::bkIgnore},
                                                             {"bkAll", TBitBtnKind::bkAll}}));
                            }},
                           {"Glyph", [](TBitBtn& b, V v) { b.SetGlyph(v.Str()); }},
                           // Accepted: the glyph sits left, as the peers draw it.
                           {"Layout",
                            [](TBitBtn&, V v) {
                              // The converted value is dropped and the button is left alone; the
                              // call remains so that the stored name still goes through the table
                              // of the four layouts.
                              v.Enum<int>({{"blGlyphLeft", 0},
                                           {"blGlyphRight", 1},
                                           {"blGlyphTop", 2},
                                           {"blGlyphBottom", 3}});
                            }},
                       }),
  };
}

}  // namespace vcl::stored
