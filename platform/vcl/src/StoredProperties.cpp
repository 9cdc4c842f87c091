#include "StoredProperties.h"

#include <cstdint>
#include <map>

#include "MulDiv.h"
#include "vcl/Forms.h"

namespace vcl::stored {

using formtext::Property;
using formtext::Value;

void Fail(int line, const String& what) { throw formtext::LineError{line, what}; }

bool Named(const Property& p, const char* name) { return strcasecmp(p.name.c_str(), name) == 0; }

namespace {

struct NoCase {
  bool operator()(const String& a, const String& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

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

}  // namespace

void StoredValue::Want(Value::Kind k) const {
  if (p_.value.kind != k)
    Fail(p_.line,
         Format("%s wants %s, not %s", p_.name.c_str(), KindName(k), KindName(p_.value.kind)));
}

int StoredValue::Int() const {
  Want(Value::Int);
  return static_cast<int>(p_.value.i);
}

int StoredValue::Scale(int v) const { return ppi_ == 96 ? v : detail::MulDiv(v, 96, ppi_); }

String StoredValue::Str() const {
  Want(Value::Str);
  return p_.value.s;
}

String StoredValue::Ident() const {
  Want(Value::Ident);
  return p_.value.s;
}

bool StoredValue::Bool() const {
  Want(Value::Ident);
  if (strcasecmp(p_.value.s.c_str(), "True") == 0) return true;
  if (strcasecmp(p_.value.s.c_str(), "False") == 0) return false;
  Fail(p_.line, Format("%s wants True or False, not %s", p_.name.c_str(), p_.value.s.c_str()));
}

TColor StoredValue::Color() const {
  if (p_.value.kind == Value::Int) {
    auto bits = static_cast<std::uint32_t>(p_.value.i);
    // The library's own files write system colours as $800000xx.
    if ((bits & 0xFF000000u) == 0x80000000u) bits = 0xFF000000u | (bits & 0xFFu);
    return bits;
  }
  Want(Value::Ident);
  auto it = ColorNames().find(p_.value.s);
  if (it == ColorNames().end()) Fail(p_.line, Format("'%s' is not a colour", p_.value.s.c_str()));
  return it->second;
}

int StoredValue::Charset() const {
  if (p_.value.kind == Value::Int) return static_cast<int>(p_.value.i);
  return Enum<int>({{"ANSI_CHARSET", 0},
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

unsigned StoredValue::FontStyle() const {
  return SetBits<TFontStyle>({{"fsBold", TFontStyle::Bold},
                              {"fsItalic", TFontStyle::Italic},
                              {"fsUnderline", TFontStyle::Underline},
                              {"fsStrikeOut", TFontStyle::StrikeOut}});
}

int StoredValue::ModalResult() const {
  if (p_.value.kind == Value::Int) return static_cast<int>(p_.value.i);
  return Enum<int>({{"mrNone", mrNone},
                    {"mrOk", mrOk},
                    {"mrCancel", mrCancel},
                    {"mrAbort", mrAbort},
                    {"mrRetry", mrRetry},
                    {"mrIgnore", mrIgnore},
                    {"mrYes", mrYes},
                    {"mrNo", mrNo},
                    {"mrClose", mrClose}});
}

std::vector<String> StoredValue::Strings() const {
  Want(Value::List);
  std::vector<String> out;
  for (const Value& v : p_.value.list) {
    if (v.kind != Value::Str) Fail(v.line, Format("%s holds strings only", p_.name.c_str()));
    out.push_back(v.s);
  }
  return out;
}

const std::vector<formtext::Item>& StoredValue::Collection() const {
  Want(Value::Collection);
  return p_.value.items;
}

}  // namespace vcl::stored
