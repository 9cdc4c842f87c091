#pragma once
// Loading a form from its stored text (the library's text form format):
// creates the controls, sets their properties, binds fields and handlers by
// name. Anything the loader does not know is an error, never skipped.
#include <string_view>
#include <variant>
#include <vector>

#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace vcl {

class EFormError : public Exception {
 public:
  using Exception::Exception;
};

using THandler = std::variant<TNotifyEvent, TCloseEvent, TCanResizeEvent, TDrawPanelEvent>;

struct PublishedMethod {
  String name;
  THandler handler;
};

struct PublishedField {
  String name;
  std::function<bool(TComponent*)> bind;  // false: wrong class
};

template <class F>
PublishedMethod Publish(const char* name, F* self, void (F::*m)(TObject*)) {
  return {name, TNotifyEvent([self, m](TObject* s) { (self->*m)(s); })};
}
template <class F>
PublishedMethod Publish(const char* name, F* self, void (F::*m)(TObject*, TCloseAction&)) {
  return {name, TCloseEvent([self, m](TObject* s, TCloseAction& a) { (self->*m)(s, a); })};
}
template <class F>
PublishedMethod Publish(const char* name, F* self, void (F::*m)(TObject*, int&, int&, bool&)) {
  return {name, TCanResizeEvent(
                    [self, m](TObject* s, int& w, int& h, bool& r) { (self->*m)(s, w, h, r); })};
}
template <class F>
PublishedMethod Publish(const char* name, F* self,
                        void (F::*m)(TStatusBar*, TStatusPanel*, const TRect&)) {
  return {name, TDrawPanelEvent([self, m](TStatusBar* b, TStatusPanel* p, const TRect& r) {
            (self->*m)(b, p, r);
          })};
}
template <class T>
PublishedField Field(const char* name, T*& ref) {
  return {name, [&ref](TComponent* c) { return (ref = dynamic_cast<T*>(c)) != nullptr; }};
}

#define VCL_METHOD(Class, name) ::vcl::Publish(#name, this, &Class::name)
#define VCL_FIELD(name) ::vcl::Field(#name, name)

// A form names its stored controls once, in a list macro of X(Class, name)
// entries; these two make the members and the field list from that list.
#define VCL_CONTROL_MEMBER(Class, name) ::vcl::Class* name = nullptr;
#define VCL_CONTROL_FIELD(Class, name) VCL_FIELD(name),

// Builds `form` from `text`. The root object's class must be the form's own
// (form.ClassName()); every child class, property and handler must be known,
// every field must name a control of its class. Coordinates and font heights
// stored at PixelsPerInch other than 96 are scaled to 96. Throws EFormError
// naming the form, the line and what was wrong.
void LoadStoredForm(TCustomForm& form, std::string_view text,
                    const std::vector<PublishedField>& fields,
                    const std::vector<PublishedMethod>& methods);

}  // namespace vcl
