#pragma once
// The stored-form loader's side of each component family: which classes a
// stored form may create, and a table of the properties each class takes.
// The loader stays generic; each family keeps its table beside its own code
// (ControlsStored.cpp, StdCtrlsStored.cpp, ...). Private to the loader.
#include <strings.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "FormText.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vcl::stored {

// Turned into EFormError with the form's name.
[[noreturn]] void Fail(int line, const String& what);
bool Named(const formtext::Property& p, const char* name);

// One stored property as its setter reads it: the value in the type the
// setter wants (a value of another kind is an error naming the line), and
// design sizes scaled to the screen.
class StoredValue {
 public:
  StoredValue(const formtext::Property& p, int ppi) : p_(p), ppi_(ppi) {}
  const formtext::Property& property() const { return p_; }
  int line() const { return p_.line; }

  int Int() const;
  int Scaled() const { return Scale(Int()); }  // a coordinate or font height
  int Scale(int v) const;
  String Str() const;
  String Ident() const;  // a bare name, such as a handler's
  bool Bool() const;
  TColor Color() const;
  int Charset() const;
  unsigned FontStyle() const;
  int ModalResult() const;
  std::vector<String> Strings() const;
  const std::vector<formtext::Item>& Collection() const;
  // A property of a collection item, read alike.
  StoredValue Of(const formtext::Property& p) const { return {p, ppi_}; }

  template <class E>
  E Enum(std::initializer_list<std::pair<const char*, E>> names) const {
    Want(formtext::Value::Ident);
    for (const auto& [name, e] : names)
      if (strcasecmp(name, p_.value.s.c_str()) == 0) return e;
    Fail(p_.line, Format("'%s' is not a value of %s", p_.value.s.c_str(), p_.name.c_str()));
  }
  // A set such as [fsBold, fsItalic]: its members' bits together.
  template <class E>
  unsigned SetBits(std::initializer_list<std::pair<const char*, E>> names) const {
    Want(formtext::Value::Set);
    unsigned bits = 0;
    for (const String& m : p_.value.set) {
      formtext::Property one{
          p_.name, formtext::Value{formtext::Value::Ident, p_.line, 0, m, {}, {}, {}}, p_.line};
      bits |= static_cast<unsigned>(Of(one).Enum<E>(names));
    }
    return bits;
  }

 private:
  void Want(formtext::Value::Kind k) const;
  const formtext::Property& p_;
  int ppi_;
};

using Setter = std::function<void(TComponent&, const StoredValue&)>;

// The properties of one class (not those of its bases, which have tables of
// their own). A class a stored form may name also says how to create it.
struct ClassTable {
  const char* className = nullptr;  // null: a base only
  TComponent* (*construct)(TComponent* owner) = nullptr;
  std::function<bool(const TComponent&)> is;            // the component is one
  std::vector<std::pair<const char*, Setter>> setters;  // names compare case-blind
};

template <class T>
using TypedSetter = void (*)(T&, const StoredValue&);

// The table of a base class T, its setters taking a T.
template <class T>
ClassTable BaseTableOf(std::initializer_list<std::pair<const char*, TypedSetter<T>>> setters) {
  ClassTable t;
  t.is = [](const TComponent& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  for (const auto& entry : setters) {
    const TypedSetter<T> set = entry.second;
    t.setters.emplace_back(
        entry.first, [set](TComponent& c, const StoredValue& v) { set(static_cast<T&>(c), v); });
  }
  return t;
}

// The table of a class T that stored forms name as `className`.
template <class T>
ClassTable TableOf(const char* className,
                   std::initializer_list<std::pair<const char*, TypedSetter<T>>> setters) {
  ClassTable t = BaseTableOf<T>(setters);
  t.className = className;
  t.construct = [](TComponent* owner) -> TComponent* { return new T(owner); };
  return t;
}

// Each family's tables: Controls.h (TControl, TWinControl), Forms.h,
// StdCtrls.h, Buttons.h, ExtCtrls.h, ComCtrls.h.
std::vector<ClassTable> ControlsTables();
std::vector<ClassTable> FormsTables();
std::vector<ClassTable> StdCtrlsTables();
std::vector<ClassTable> ButtonsTables();
std::vector<ClassTable> ExtCtrlsTables();
std::vector<ClassTable> ComCtrlsTables();

}  // namespace vcl::stored
