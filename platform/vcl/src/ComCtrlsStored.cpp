// What stored forms set on progress bars and status bars (with their panels).
#include "StoredProperties.h"
#include "vcl/ComCtrls.h"

namespace vcl::stored {

namespace {
// Adds one panel per stored item, after those the bar already has. The values go through the
// panel's setters, so each change reaches the bar.
void AddPanels(TStatusBar& bar, const StoredValue& v) {
  for (const formtext::Item& item : v.Collection()) {
    TStatusPanel* panel = bar.AddPanel();
    for (const formtext::Property& ip : item.props) {
      // Wraps the item's property as a stored value of its own, so it is read with the same
      // converters as a top-level one.
      const StoredValue iv = v.Of(ip);
      if (Named(ip, "Width"))
        panel->SetWidth(iv.Int());
      else if (Named(ip, "Text"))
        panel->SetText(iv.Str());
      else if (Named(ip, "Style"))
        panel->SetStyle(
            iv.Enum<TStatusPanelStyle>({{"psText", TStatusPanelStyle::psText},
                                        {"psOwnerDraw", TStatusPanelStyle::psOwnerDraw}}));
      else
        Fail(ip.line, Format("a status panel has no property %s", ip.name.c_str()));
    }
  }
}
}  // namespace

// The entries call the ordinary setters, so order matters: Position is clamped to the range known
// at that moment, and a larger Max has to be applied before a Position that needs it.
std::vector<ClassTable> ComCtrlsTables() {
  using V = const StoredValue&;
  return {
      TableOf<TProgressBar>("TProgressBar",
                            {
                                {"Min", [](TProgressBar& b, V v) { b.SetMin(v.Int()); }},
                                {"Max", [](TProgressBar& b, V v) { b.SetMax(v.Int()); }},
                                {"Position", [](TProgressBar& b, V v) { b.SetPosition(v.Int()); }},
                            }),
      TableOf<TStatusBar>(
          "TStatusBar",
          {
              {"SimplePanel", [](TStatusBar& b, V v) { b.SetSimplePanel(v.Bool()); }},
              {"Panels", [](TStatusBar& b, V v) { AddPanels(b, v); }},
          }),
  };
}

}  // namespace vcl::stored
