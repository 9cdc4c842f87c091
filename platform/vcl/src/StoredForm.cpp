#include "vcl/StoredForm.h"

#include <strings.h>

#include <map>
#include <set>

#include "FormText.h"
#include "MulDiv.h"

namespace vcl {

namespace {

using formtext::Object;
using formtext::Property;
using formtext::Value;

struct NoCase {
  bool operator()(const String& a, const String& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

// Turned into EFormError with the form's name.
[[noreturn]] void Fail(int line, const String& what) { throw formtext::LineError{line, what}; }

// ---- value conversions ----

const char* KindName(Value::Kind k) {
  switch (k) {
    case Value::Int:
      return "a number";
    case Value::Str:
      return "a string";
    case Value::Ident:
      return "an identifier";
    case Value::Set:
      return "a set";
    case Value::List:
      return "a list";
    case Value::Collection:
      return "a collection";
  }
  return "a value";
}

void Want(const Property& p, Value::Kind k) {
  if (p.value.kind != k)
    Fail(p.line,
         Format("%s wants %s, not %s", p.name.c_str(), KindName(k), KindName(p.value.kind)));
}

int AsInt(const Property& p) {
  Want(p, Value::Int);
  return static_cast<int>(p.value.i);
}

String AsString(const Property& p) {
  Want(p, Value::Str);
  return p.value.s;
}

bool AsBool(const Property& p) {
  Want(p, Value::Ident);
  if (strcasecmp(p.value.s.c_str(), "True") == 0) return true;
  if (strcasecmp(p.value.s.c_str(), "False") == 0) return false;
  Fail(p.line, Format("%s wants True or False, not %s", p.name.c_str(), p.value.s.c_str()));
}

template <class E>
E AsEnum(const Property& p, std::initializer_list<std::pair<const char*, E>> names) {
  Want(p, Value::Ident);
  for (const auto& [name, e] : names)
    if (strcasecmp(name, p.value.s.c_str()) == 0) return e;
  Fail(p.line, Format("'%s' is not a value of %s", p.value.s.c_str(), p.name.c_str()));
}

// A set such as [fsBold, fsItalic]: its members' bits together.
template <class E>
unsigned AsSetBits(const Property& p, std::initializer_list<std::pair<const char*, E>> names) {
  Want(p, Value::Set);
  unsigned bits = 0;
  for (const String& m : p.value.set) {
    Property one{p.name, Value{Value::Ident, p.line, 0, m, {}, {}, {}}, p.line};
    bits |= static_cast<unsigned>(AsEnum<E>(one, names));
  }
  return bits;
}

const std::map<String, TColor, NoCase>& ColorNames() {
  static const std::map<String, TColor, NoCase> names = {{"clBlack", clBlack},
                                                         {"clMaroon", clMaroon},
                                                         {"clGreen", clGreen},
                                                         {"clOlive", 0x008080},
                                                         {"clNavy", clNavy},
                                                         {"clPurple", 0x800080},
                                                         {"clTeal", 0x808000},
                                                         {"clGray", clGray},
                                                         {"clSilver", clSilver},
                                                         {"clRed", clRed},
                                                         {"clLime", clLime},
                                                         {"clYellow", clYellow},
                                                         {"clBlue", clBlue},
                                                         {"clFuchsia", 0xFF00FF},
                                                         {"clAqua", 0xFFFF00},
                                                         {"clWhite", clWhite},
                                                         {"clScrollBar", clScrollBar},
                                                         {"clBackground", clBackground},
                                                         {"clActiveCaption", clActiveCaption},
                                                         {"clInactiveCaption", 0xFF000003},
                                                         {"clMenu", 0xFF000004},
                                                         {"clWindow", clWindow},
                                                         {"clWindowFrame", 0xFF000006},
                                                         {"clMenuText", 0xFF000007},
                                                         {"clWindowText", clWindowText},
                                                         {"clCaptionText", clCaptionText},
                                                         {"clActiveBorder", 0xFF00000A},
                                                         {"clInactiveBorder", 0xFF00000B},
                                                         {"clAppWorkSpace", 0xFF00000C},
                                                         {"clHighlight", 0xFF00000D},
                                                         {"clHighlightText", 0xFF00000E},
                                                         {"clBtnFace", clBtnFace},
                                                         {"clBtnShadow", 0xFF000010},
                                                         {"clGrayText", 0xFF000011},
                                                         {"clBtnText", clBtnText},
                                                         {"clInactiveCaptionText", 0xFF000013},
                                                         {"clBtnHighlight", 0xFF000014},
                                                         {"cl3DDkShadow", 0xFF000015},
                                                         {"cl3DLight", 0xFF000016},
                                                         {"clInfoText", 0xFF000017},
                                                         {"clInfoBk", clInfoBk},
                                                         {"clDefault", clDefault}};
  return names;
}

TColor AsColor(const Property& p) {
  if (p.value.kind == Value::Int) {
    auto bits = static_cast<std::uint32_t>(p.value.i);
    // The library's own files write system colours as $800000xx.
    if ((bits & 0xFF000000u) == 0x80000000u) bits = 0xFF000000u | (bits & 0xFFu);
    return bits;
  }
  Want(p, Value::Ident);
  auto it = ColorNames().find(p.value.s);
  if (it == ColorNames().end()) Fail(p.line, Format("'%s' is not a colour", p.value.s.c_str()));
  return it->second;
}

int AsCharset(const Property& p) {
  if (p.value.kind == Value::Int) return static_cast<int>(p.value.i);
  return AsEnum<int>(p, {{"ANSI_CHARSET", 0},
                         {"DEFAULT_CHARSET", 1},
                         {"SYMBOL_CHARSET", 2},
                         {"SHIFTJIS_CHARSET", 128},
                         {"HANGEUL_CHARSET", 129},
                         {"GB2312_CHARSET", 134},
                         {"CHINESEBIG5_CHARSET", 136},
                         {"OEM_CHARSET", 255},
                         {"EASTEUROPE_CHARSET", 238},
                         {"RUSSIAN_CHARSET", 204},
                         {"GREEK_CHARSET", 161},
                         {"TURKISH_CHARSET", 162},
                         {"BALTIC_CHARSET", 186}});
}

unsigned AsFontStyle(const Property& p) {
  return AsSetBits<TFontStyle>(p, {{"fsBold", TFontStyle::Bold},
                                   {"fsItalic", TFontStyle::Italic},
                                   {"fsUnderline", TFontStyle::Underline},
                                   {"fsStrikeOut", TFontStyle::StrikeOut}});
}

int AsModalResult(const Property& p) {
  if (p.value.kind == Value::Int) return static_cast<int>(p.value.i);
  return AsEnum<int>(p, {{"mrNone", mrNone},
                         {"mrOk", mrOk},
                         {"mrCancel", mrCancel},
                         {"mrAbort", mrAbort},
                         {"mrRetry", mrRetry},
                         {"mrIgnore", mrIgnore},
                         {"mrYes", mrYes},
                         {"mrNo", mrNo},
                         {"mrClose", mrClose}});
}

std::vector<String> AsStrings(const Property& p) {
  Want(p, Value::List);
  std::vector<String> out;
  for (const Value& v : p.value.list) {
    if (v.kind != Value::Str) Fail(v.line, Format("%s holds strings only", p.name.c_str()));
    out.push_back(v.s);
  }
  return out;
}

bool Named(const Property& p, const char* name) { return strcasecmp(p.name.c_str(), name) == 0; }

// ---- the builder ----

class Builder {
 public:
  Builder(TCustomForm& form, const std::vector<PublishedField>& fields,
          const std::vector<PublishedMethod>& methods)
      : form_(form), fields_(fields), methods_(methods) {}

  void Build(const Object& root) {
    if (root.className != form_.ClassName())
      Fail(root.line,
           Format("the form is a %s, not a %s", form_.ClassName(), root.className.c_str()));
    for (const Property& p : root.props)
      if (Named(p, "PixelsPerInch")) ppi_ = AsInt(p);
    if (ppi_ <= 0) Fail(root.line, "PixelsPerInch must be positive");
    form_.SetName(root.name);
    form_.SetLoading(true);
    Apply(form_, root);
    for (const PublishedField& f : fields_)
      if (!bound_.count(f.name))
        Fail(root.line, Format("field %s names no control", f.name.c_str()));
    form_.SetLoading(false);
    for (TComponent* c : created_) c->SetLoading(false);
    form_.AlignControls();
    for (TComponent* c : created_)
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->AlignControls();
    for (TComponent* c : created_) c->Loaded();
    form_.Loaded();
  }

 private:
  int Scale(int v) const { return ppi_ == 96 ? v : detail::MulDiv(v, 96, ppi_); }

  void Apply(TComponent& c, const Object& o) {
    std::vector<const Property*> events;
    for (const Property& p : o.props) {
      if (p.name.size() > 2 && strncasecmp(p.name.c_str(), "On", 2) == 0) {
        events.push_back(&p);
        continue;
      }
      try {
        if (!SetProperty(c, p))
          Fail(p.line, Format("%s has no property %s", o.className.c_str(), p.name.c_str()));
      } catch (const Exception& e) {
        Fail(p.line, Format("%s: %s", p.name.c_str(), e.what()));
      }
    }
    for (const Object& child : o.children) Create(c, child);
    // Handlers are bound once the object is complete, so loading runs none.
    for (const Property* p : events) BindEvent(c, o, *p);
  }

  void Create(TComponent& parentComponent, const Object& o) {
    TComponent* c = Construct(o.className);
    if (!c) Fail(o.line, Format("unknown class %s", o.className.c_str()));
    if (form_.FindComponent(o.name)) {
      delete c;
      Fail(o.line, Format("a second component named %s", o.name.c_str()));
    }
    c->SetName(o.name);
    c->SetLoading(true);
    created_.push_back(c);
    if (auto* control = dynamic_cast<TControl*>(c)) {
      auto* parent = dynamic_cast<TWinControl*>(&parentComponent);
      if (!parent)
        Fail(o.line, Format("%s cannot hold the control %s", parentComponent.Name().c_str(),
                            o.name.c_str()));
      control->SetParent(parent);
    }
    for (const PublishedField& f : fields_) {
      if (strcasecmp(f.name.c_str(), o.name.c_str()) != 0) continue;
      if (!f.bind(c))
        Fail(o.line, Format("field %s is not a %s", f.name.c_str(), o.className.c_str()));
      bound_.insert(f.name);
    }
    Apply(*c, o);
  }

  TComponent* Construct(const String& cls) {
    static const std::map<String, TComponent* (*)(TComponent*)> factories = {
        {"TLabel", [](TComponent* o) -> TComponent* { return new TLabel(o); }},
        {"TEdit", [](TComponent* o) -> TComponent* { return new TEdit(o); }},
        {"TComboBox", [](TComponent* o) -> TComponent* { return new TComboBox(o); }},
        {"TListBox", [](TComponent* o) -> TComponent* { return new TListBox(o); }},
        {"TButton", [](TComponent* o) -> TComponent* { return new TButton(o); }},
        {"TBitBtn", [](TComponent* o) -> TComponent* { return new TBitBtn(o); }},
        {"TCheckBox", [](TComponent* o) -> TComponent* { return new TCheckBox(o); }},
        {"TRadioButton", [](TComponent* o) -> TComponent* { return new TRadioButton(o); }},
        {"TGroupBox", [](TComponent* o) -> TComponent* { return new TGroupBox(o); }},
        {"TPanel", [](TComponent* o) -> TComponent* { return new TPanel(o); }},
        {"TShape", [](TComponent* o) -> TComponent* { return new TShape(o); }},
        {"TTimer", [](TComponent* o) -> TComponent* { return new TTimer(o); }},
        {"TProgressBar", [](TComponent* o) -> TComponent* { return new TProgressBar(o); }},
        {"TStatusBar", [](TComponent* o) -> TComponent* { return new TStatusBar(o); }},
    };
    auto it = factories.find(cls);
    return it == factories.end() ? nullptr : it->second(&form_);
  }

  // ---- properties, most specific class first ----

  bool SetProperty(TComponent& c, const Property& p) {
    if (auto* f = dynamic_cast<TCustomForm*>(&c); f && SetFormProperty(*f, p)) return true;
    if (auto* x = dynamic_cast<TLabel*>(&c); x && SetLabelProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TEdit*>(&c); x && SetEditProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TComboBox*>(&c); x && SetComboProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TListBox*>(&c); x && SetListProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TBitBtn*>(&c); x && SetBitBtnProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TCheckBox*>(&c); x && Named(p, "Checked"))
      return x->SetChecked(AsBool(p)), true;
    if (auto* x = dynamic_cast<TRadioButton*>(&c); x && Named(p, "Checked"))
      return x->SetChecked(AsBool(p)), true;
    if ((dynamic_cast<TCheckBox*>(&c) || dynamic_cast<TRadioButton*>(&c) ||
         dynamic_cast<TPanel*>(&c)) &&
        Named(p, "Alignment")) {
      // Accepted: which side the box or caption sits on is the peer's look.
      AsEnum<TAlignment>(p, {{"taLeftJustify", TAlignment::taLeftJustify},
                             {"taRightJustify", TAlignment::taRightJustify},
                             {"taCenter", TAlignment::taCenter}});
      return true;
    }
    if (auto* x = dynamic_cast<TButton*>(&c); x && SetButtonProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TPanel*>(&c); x && SetPanelProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TShape*>(&c); x && SetShapeProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TProgressBar*>(&c); x && SetProgressProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TStatusBar*>(&c); x && SetStatusBarProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TWinControl*>(&c); x && SetWinControlProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TControl*>(&c); x && SetControlProperty(*x, p)) return true;
    if (auto* x = dynamic_cast<TTimer*>(&c); x && SetTimerProperty(*x, p)) return true;
    return false;
  }

  bool SetControlProperty(TControl& c, const Property& p) {
    if (Named(p, "Left"))
      c.SetLeft(Scale(AsInt(p)));
    else if (Named(p, "Top"))
      c.SetTop(Scale(AsInt(p)));
    else if (Named(p, "Width"))
      c.SetWidth(Scale(AsInt(p)));
    else if (Named(p, "Height"))
      c.SetHeight(Scale(AsInt(p)));
    else if (Named(p, "Caption"))
      c.SetCaption(AsString(p));
    else if (Named(p, "Visible"))
      c.SetVisible(AsBool(p));
    else if (Named(p, "Enabled"))
      c.SetEnabled(AsBool(p));
    else if (Named(p, "Color"))
      c.SetColor(AsColor(p));
    else if (Named(p, "ParentColor"))
      c.SetParentColor(AsBool(p));
    else if (Named(p, "ParentFont"))
      c.SetParentFont(AsBool(p));
    else if (Named(p, "Align"))
      c.SetAlign(AsEnum<TAlign>(p, {{"alNone", TAlign::alNone},
                                    {"alTop", TAlign::alTop},
                                    {"alBottom", TAlign::alBottom},
                                    {"alLeft", TAlign::alLeft},
                                    {"alRight", TAlign::alRight},
                                    {"alClient", TAlign::alClient}}));
    else if (strncasecmp(p.name.c_str(), "Font.", 5) == 0)
      return SetFontProperty(c, p);
    else
      return false;
    return true;
  }

  bool SetFontProperty(TControl& c, const Property& p) {
    TFont f = c.Font();
    if (Named(p, "Font.Name"))
      f.Name = AsString(p);
    else if (Named(p, "Font.Height"))
      f.Height = Scale(AsInt(p));
    else if (Named(p, "Font.Charset"))
      f.Charset = AsCharset(p);
    else if (Named(p, "Font.Color"))
      f.Color = AsColor(p);
    else if (Named(p, "Font.Style"))
      f.Style = AsFontStyle(p);
    else
      return false;
    c.SetFont(f);  // a font of its own: ParentFont goes off, as in the library
    return true;
  }

  bool SetWinControlProperty(TWinControl& c, const Property& p) {
    if (Named(p, "TabStop"))
      c.SetTabStop(AsBool(p));
    else if (Named(p, "TabOrder"))
      c.SetTabOrder(AsInt(p));
    else
      return false;
    return true;
  }

  bool SetFormProperty(TCustomForm& f, const Property& p) {
    auto constrain = [&](int TSizeConstraints::*field) {
      TSizeConstraints c = f.Constraints();
      c.*field = Scale(AsInt(p));
      f.SetConstraints(c);
    };
    if (Named(p, "ClientWidth"))
      f.SetClientWidth(Scale(AsInt(p)));
    else if (Named(p, "ClientHeight"))
      f.SetClientHeight(Scale(AsInt(p)));
    else if (Named(p, "BorderStyle"))
      f.SetBorderStyle(AsEnum<TBorderStyle>(p, {{"bsNone", TBorderStyle::bsNone},
                                                {"bsSingle", TBorderStyle::bsSingle},
                                                {"bsSizeable", TBorderStyle::bsSizeable},
                                                {"bsDialog", TBorderStyle::bsDialog},
                                                {"bsToolWindow", TBorderStyle::bsToolWindow},
                                                {"bsSizeToolWin", TBorderStyle::bsSizeToolWin}}));
    else if (Named(p, "BorderIcons")) {
      f.SetBorderIcons(AsSetBits<unsigned>(p, {{"biSystemMenu", biSystemMenu},
                                               {"biMinimize", biMinimize},
                                               {"biMaximize", biMaximize},
                                               {"biHelp", biHelp}}));
    } else if (Named(p, "Position"))
      f.SetPosition(AsEnum<TPosition>(p, {{"poDesigned", TPosition::poDesigned},
                                          {"poDefault", TPosition::poDefault},
                                          {"poScreenCenter", TPosition::poScreenCenter},
                                          {"poDesktopCenter", TPosition::poDesktopCenter},
                                          {"poMainFormCenter", TPosition::poMainFormCenter}}));
    else if (Named(p, "Constraints.MinWidth"))
      constrain(&TSizeConstraints::MinWidth);
    else if (Named(p, "Constraints.MinHeight"))
      constrain(&TSizeConstraints::MinHeight);
    else if (Named(p, "Constraints.MaxWidth"))
      constrain(&TSizeConstraints::MaxWidth);
    else if (Named(p, "Constraints.MaxHeight"))
      constrain(&TSizeConstraints::MaxHeight);
    // Already taken for scaling; the form keeps the screen's 96 once scaled.
    else if (Named(p, "PixelsPerInch"))
      f.SetPixelsPerInch(96);
    // Accepted: design-time facts with nothing to draw here.
    else if (Named(p, "TextHeight"))
      AsInt(p);
    else if (Named(p, "Scaled") || Named(p, "OldCreateOrder") ||
             Named(p, "HorzScrollBar.Visible") || Named(p, "VertScrollBar.Visible"))
      AsBool(p);
    else
      return false;
    return true;
  }

  bool SetLabelProperty(TLabel& l, const Property& p) {
    if (Named(p, "AutoSize"))
      l.SetAutoSize(AsBool(p));
    else if (Named(p, "Transparent"))
      l.SetTransparent(AsBool(p));
    else if (Named(p, "Alignment"))
      l.SetAlignment(AsEnum<TAlignment>(p, {{"taLeftJustify", TAlignment::taLeftJustify},
                                            {"taRightJustify", TAlignment::taRightJustify},
                                            {"taCenter", TAlignment::taCenter}}));
    else if (Named(p, "Layout"))
      AsEnum<int>(p, {{"tlTop", 0}, {"tlCenter", 1}, {"tlBottom", 2}});
    else
      return false;
    return true;
  }

  bool SetEditProperty(TEdit& e, const Property& p) {
    if (Named(p, "Text"))
      e.SetText(AsString(p));
    else if (Named(p, "MaxLength"))
      e.SetMaxLength(AsInt(p));
    else if (Named(p, "ReadOnly"))
      e.SetReadOnly(AsBool(p));
    else if (Named(p, "AutoSize"))
      AsBool(p);  // accepted: edits keep their stored height
    else
      return false;
    return true;
  }

  bool SetComboProperty(TComboBox& c, const Property& p) {
    if (Named(p, "Text"))
      c.SetText(AsString(p));
    else if (Named(p, "Items.Strings"))
      c.Items().Assign(AsStrings(p));
    else if (Named(p, "ItemIndex"))
      c.SetItemIndex(AsInt(p));
    else if (Named(p, "MaxLength"))
      c.SetMaxLength(AsInt(p));
    else if (Named(p, "ItemHeight"))
      AsInt(p);  // accepted: the peer sizes its rows
    else if (Named(p, "Style"))
      c.SetStyle(AsEnum<TComboBoxStyle>(p, {{"csDropDown", TComboBoxStyle::csDropDown},
                                            {"csSimple", TComboBoxStyle::csSimple},
                                            {"csDropDownList", TComboBoxStyle::csDropDownList}}));
    else
      return false;
    return true;
  }

  bool SetListProperty(TListBox& l, const Property& p) {
    if (Named(p, "Items.Strings"))
      l.Items().Assign(AsStrings(p));
    else if (Named(p, "ItemIndex"))
      l.SetItemIndex(AsInt(p));
    else if (Named(p, "ItemHeight"))
      l.SetItemHeight(AsInt(p));
    else
      return false;
    return true;
  }

  bool SetButtonProperty(TButton& b, const Property& p) {
    if (Named(p, "Default"))
      b.SetDefault(AsBool(p));
    else if (Named(p, "Cancel"))
      b.SetCancel(AsBool(p));
    else if (Named(p, "ModalResult"))
      b.SetModalResult(AsModalResult(p));
    else
      return false;
    return true;
  }

  bool SetBitBtnProperty(TBitBtn& b, const Property& p) {
    if (Named(p, "Kind"))
      b.SetKind(AsEnum<TBitBtnKind>(p, {{"bkCustom", TBitBtnKind::bkCustom},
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
    else if (Named(p, "Glyph"))
      b.SetGlyph(AsString(p));
    else if (Named(p, "Layout"))  // accepted: the glyph sits left, as the peers draw it
      AsEnum<int>(
          p, {{"blGlyphLeft", 0}, {"blGlyphRight", 1}, {"blGlyphTop", 2}, {"blGlyphBottom", 3}});
    else
      return false;
    return true;
  }

  bool SetPanelProperty(TPanel& panel, const Property& p) {
    auto bevel = [&] {
      return AsEnum<TBevelCut>(p, {{"bvNone", TBevelCut::bvNone},
                                   {"bvLowered", TBevelCut::bvLowered},
                                   {"bvRaised", TBevelCut::bvRaised},
                                   {"bvSpace", TBevelCut::bvSpace}});
    };
    if (Named(p, "BevelOuter"))
      panel.SetBevelOuter(bevel());
    else if (Named(p, "BevelInner"))
      panel.SetBevelInner(bevel());
    else
      return false;
    return true;
  }

  bool SetShapeProperty(TShape& s, const Property& p) {
    if (Named(p, "Shape"))
      s.SetShape(AsEnum<TShapeType>(p, {{"stRectangle", TShapeType::stRectangle},
                                        {"stSquare", TShapeType::stSquare},
                                        {"stRoundRect", TShapeType::stRoundRect},
                                        {"stRoundSquare", TShapeType::stRoundSquare},
                                        {"stEllipse", TShapeType::stEllipse},
                                        {"stCircle", TShapeType::stCircle}}));
    else if (Named(p, "Brush.Color"))
      s.SetBrushColor(AsColor(p));
    else if (Named(p, "Pen.Color"))
      s.SetPenColor(AsColor(p));
    else
      return false;
    return true;
  }

  bool SetProgressProperty(TProgressBar& b, const Property& p) {
    if (Named(p, "Min"))
      b.SetMin(AsInt(p));
    else if (Named(p, "Max"))
      b.SetMax(AsInt(p));
    else if (Named(p, "Position"))
      b.SetPosition(AsInt(p));
    else
      return false;
    return true;
  }

  bool SetStatusBarProperty(TStatusBar& bar, const Property& p) {
    if (Named(p, "SimplePanel")) {
      bar.SetSimplePanel(AsBool(p));
      return true;
    }
    if (!Named(p, "Panels")) return false;
    Want(p, Value::Collection);
    for (const formtext::Item& item : p.value.items) {
      TStatusPanel* panel = bar.AddPanel();
      for (const Property& ip : item.props) {
        if (Named(ip, "Width"))
          panel->SetWidth(AsInt(ip));
        else if (Named(ip, "Text"))
          panel->SetText(AsString(ip));
        else if (Named(ip, "Style"))
          panel->SetStyle(
              AsEnum<TStatusPanelStyle>(ip, {{"psText", TStatusPanelStyle::psText},
                                             {"psOwnerDraw", TStatusPanelStyle::psOwnerDraw}}));
        else
          Fail(ip.line, Format("a status panel has no property %s", ip.name.c_str()));
      }
    }
    return true;
  }

  bool SetTimerProperty(TTimer& t, const Property& p) {
    if (Named(p, "Enabled"))
      t.SetEnabled(AsBool(p));
    else if (Named(p, "Interval"))
      t.SetInterval(AsInt(p));
    else if (Named(p, "Left") || Named(p, "Top"))
      AsInt(p);  // where the designer showed it
    else
      return false;
    return true;
  }

  // ---- events ----

  enum class Kind { Notify, Close, CanResize, DrawPanel };

  const char* KindText(Kind k) {
    switch (k) {
      case Kind::Notify:
        return "TNotifyEvent";
      case Kind::Close:
        return "TCloseEvent";
      case Kind::CanResize:
        return "TCanResizeEvent";
      case Kind::DrawPanel:
        return "TDrawPanelEvent";
    }
    return "";
  }

  void BindEvent(TComponent& c, const Object& o, const Property& p) {
    auto* form = dynamic_cast<TCustomForm*>(&c);
    auto* control = dynamic_cast<TControl*>(&c);
    TNotifyEvent* notify = nullptr;
    TCloseEvent* close = nullptr;
    TCanResizeEvent* canResize = nullptr;
    TDrawPanelEvent* drawPanel = nullptr;
    if (Named(p, "OnClick") && control)
      notify = &control->OnClick;
    else if (Named(p, "OnCreate") && form)
      notify = &form->OnCreate;
    else if (Named(p, "OnActivate") && form)
      notify = &form->OnActivate;
    else if (Named(p, "OnResize") && form)
      notify = &form->OnResize;
    else if (Named(p, "OnShow") && form)
      notify = &form->OnShow;
    else if (Named(p, "OnHide") && form)
      notify = &form->OnHide;
    else if (Named(p, "OnClose") && form)
      close = &form->OnClose;
    else if (Named(p, "OnCanResize") && form)
      canResize = &form->OnCanResize;
    else if (Named(p, "OnChange") && dynamic_cast<TEdit*>(&c))
      notify = &static_cast<TEdit&>(c).OnChange;
    else if (Named(p, "OnChange") && dynamic_cast<TComboBox*>(&c))
      notify = &static_cast<TComboBox&>(c).OnChange;
    else if (Named(p, "OnTimer") && dynamic_cast<TTimer*>(&c))
      notify = &static_cast<TTimer&>(c).OnTimer;
    else if (Named(p, "OnDrawPanel") && dynamic_cast<TStatusBar*>(&c))
      drawPanel = &static_cast<TStatusBar&>(c).OnDrawPanel;
    else
      Fail(p.line, Format("%s has no event %s", o.className.c_str(), p.name.c_str()));

    Want(p, Value::Ident);
    const PublishedMethod* m = nullptr;
    for (const PublishedMethod& candidate : methods_)
      if (strcasecmp(candidate.name.c_str(), p.value.s.c_str()) == 0) m = &candidate;
    if (!m)
      Fail(p.line, Format("no published method %s for %s", p.value.s.c_str(), p.name.c_str()));
    Kind wanted = notify      ? Kind::Notify
                  : close     ? Kind::Close
                  : canResize ? Kind::CanResize
                              : Kind::DrawPanel;
    bool ok = false;
    switch (wanted) {
      case Kind::Notify:
        if (auto* h = std::get_if<TNotifyEvent>(&m->handler)) *notify = *h, ok = true;
        break;
      case Kind::Close:
        if (auto* h = std::get_if<TCloseEvent>(&m->handler)) *close = *h, ok = true;
        break;
      case Kind::CanResize:
        if (auto* h = std::get_if<TCanResizeEvent>(&m->handler)) *canResize = *h, ok = true;
        break;
      case Kind::DrawPanel:
        if (auto* h = std::get_if<TDrawPanelEvent>(&m->handler)) *drawPanel = *h, ok = true;
        break;
    }
    if (!ok)
      Fail(p.line, Format("%s of %s wants a %s method; %s is not one", p.name.c_str(),
                          o.name.c_str(), KindText(wanted), m->name.c_str()));
  }

  TCustomForm& form_;
  const std::vector<PublishedField>& fields_;
  const std::vector<PublishedMethod>& methods_;
  int ppi_ = 96;
  std::vector<TComponent*> created_;
  std::set<String, NoCase> bound_;
};

}  // namespace

void LoadStoredForm(TCustomForm& form, std::string_view text,
                    const std::vector<PublishedField>& fields,
                    const std::vector<PublishedMethod>& methods) {
  String formName = form.ClassName();
  try {
    Object root = formtext::Parse(text);
    if (!root.name.empty()) formName = root.name;
    Builder(form, fields, methods).Build(root);
  } catch (const formtext::LineError& e) {
    form.SetLoading(false);
    throw EFormError(
        Format("Error reading form %s, line %d: %s", formName.c_str(), e.line, e.what.c_str()));
  }
}

}  // namespace vcl
