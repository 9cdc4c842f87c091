/*
 * Builds a form's components from stored form text. LoadStoredForm parses the text into a tree of
 * objects, and Builder walks it depth first, setting properties through the class tables, creating
 * children and binding published fields and event handlers. Once the whole tree stands, loading is
 * switched off, controls are aligned and Loaded is called. Problems found on the way are raised
 * with their line, which LoadStoredForm turns into an EFormError naming the form.
 */
#include "vcl/StoredForm.h"

#include <strings.h>

#include <map>
#include <set>

#include "FormText.h"
#include "StoredProperties.h"

namespace vcl {

namespace {

using formtext::Object;
using formtext::Property;
using formtext::Value;
using stored::ClassTable;
using stored::Fail;
using stored::Named;
using stored::StoredValue;

// Lets bound_ match names without regard to case, as the strcasecmp tests below do.
struct NoCase {
  bool operator()(const String& a, const String& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

// Every family's classes, most specific first: a property is looked up in
// the tables of the classes an object is, so a class's own table comes
// before its bases' (a form's and a button's before the controls').
const std::vector<ClassTable>& Tables() {
  // Built on the first call and shared by later ones.
  static const std::vector<ClassTable> tables = [] {
    std::vector<ClassTable> all;
    for (auto family : {stored::FormsTables, stored::ButtonsTables, stored::StdCtrlsTables,
                        stored::ExtCtrlsTables, stored::ComCtrlsTables, stored::ControlsTables}) {
      std::vector<ClassTable> t = family();
      all.insert(all.end(), t.begin(), t.end());
    }
    return all;
  }();
  return tables;
}

// ---- the builder ----

class Builder {
 public:
  // Keeps references only, so the form and both lists must outlive the builder.
  Builder(TCustomForm& form, const std::vector<PublishedField>& fields,
          const std::vector<PublishedMethod>& methods)
      : form_(form), fields_(fields), methods_(methods) {}

  void Build(const Object& root) {
    if (root.className != form_.ClassName())
      Fail(root.line,
           Format("the form is a %s, not a %s", form_.ClassName(), root.className.c_str()));
    // Read ahead of everything else, because each StoredValue is made with ppi_ and this property
    // may stand after others that need it.
    for (const Property& p : root.props)
      if (Named(p, "PixelsPerInch")) ppi_ = StoredValue(p, ppi_).Int();
    if (ppi_ <= 0) Fail(root.line, "PixelsPerInch must be positive");
    form_.SetName(root.name);
    form_.SetLoading(true);
    Apply(form_, root);
    // Each published field must have met a component of its name, or the load fails here rather
    // than leaving the field unset.
    for (const PublishedField& f : fields_)
      if (!bound_.count(f.name))
        Fail(root.line, Format("field %s names no control", f.name.c_str()));
    // Loading ends for all components before anything is aligned or told Loaded, since setters
    // such as the combo box's SetItemIndex only store their value while it is on.
    form_.SetLoading(false);
    for (TComponent* c : created_) c->SetLoading(false);
    form_.AlignControls();
    // created_ lists parents before their children, so an outer container is aligned before the
    // ones inside it.
    for (TComponent* c : created_)
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->AlignControls();
    for (TComponent* c : created_) c->Loaded();
    form_.Loaded();
  }

 private:
  void Apply(TComponent& c, const Object& o) {
    std::vector<const Property*> events;
    for (const Property& p : o.props) {
      // A longer name starting with On, in either case, is taken as an event and never reaches the
      // property tables.
      if (p.name.size() > 2 && strncasecmp(p.name.c_str(), "On", 2) == 0) {
        events.push_back(&p);
        continue;
      }
      try {
        if (!SetProperty(c, p))
          Fail(p.line, Format("%s has no property %s", o.className.c_str(), p.name.c_str()));
      } catch (const Exception& e) {
        // Adds the line and the property name to an error raised by a setter.
        Fail(p.line, Format("%s: %s", p.name.c_str(), e.what()));
      }
    }
    // The object's own properties are set before its children exist.
    for (const Object& child : o.children) Create(c, child);
    // Handlers are bound once the object is complete, so loading runs none.
    for (const Property* p : events) BindEvent(c, o, *p);
  }

  void Create(TComponent& parentComponent, const Object& o) {
    TComponent* c = Construct(o.className);
    if (!c) Fail(o.line, Format("unknown class %s", o.className.c_str()));
    // Tested before the new component gets its name, so it cannot find itself. It is deleted first
    // because Fail throws.
    if (form_.FindComponent(o.name)) {
      delete c;
      Fail(o.line, Format("a second component named %s", o.name.c_str()));
    }
    c->SetName(o.name);
    // Switched on before any property is set, so that handlers and checks wait for the complete
    // form.
    c->SetLoading(true);
    created_.push_back(c);
    // Components that are not controls, such as timers, get no parent and may stand under any
    // object.
    if (auto* control = dynamic_cast<TControl*>(c)) {
      auto* parent = dynamic_cast<TWinControl*>(&parentComponent);
      if (!parent)
        Fail(o.line, Format("%s cannot hold the control %s", parentComponent.Name().c_str(),
                            o.name.c_str()));
      control->SetParent(parent);
    }
    for (const PublishedField& f : fields_) {
      if (strcasecmp(f.name.c_str(), o.name.c_str()) != 0) continue;
      // bind returning false means that the component is not of the field's type.
      if (!f.bind(c))
        Fail(o.line, Format("field %s is not a %s", f.name.c_str(), o.className.c_str()));
      bound_.insert(f.name);
    }
    Apply(*c, o);
  }

  TComponent* Construct(const String& cls) {
    for (const ClassTable& t : Tables())
      if (t.className && cls == t.className) return t.construct(&form_);
    return nullptr;
  }

  // Returns false when no table knows the name, which Apply turns into an error.
  bool SetProperty(TComponent& c, const Property& p) {
    const StoredValue value(p, ppi_);
    for (const ClassTable& t : Tables()) {
      // An object passes this test for its own class and its bases, and the first matching setter
      // ends the search, so a class can override a base's property.
      if (!t.is(c)) continue;
      for (const auto& [name, set] : t.setters) {
        if (!Named(p, name)) continue;
        set(c, value);
        return true;
      }
    }
    return false;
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

  // Works in three steps: find the event slot, find the published method by name, then check that
  // the handler's type fits the slot. Each step fails with the property's line.
  void BindEvent(TComponent& c, const Object& o, const Property& p) {
    auto* form = dynamic_cast<TCustomForm*>(&c);
    auto* control = dynamic_cast<TControl*>(&c);
    // After the chain below exactly one of these four is set, since an unknown event has already
    // failed.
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

    const String method = StoredValue(p, ppi_).Ident();
    const PublishedMethod* m = nullptr;
    for (const PublishedMethod& candidate : methods_)
      if (strcasecmp(candidate.name.c_str(), method.c_str()) == 0) m = &candidate;
    if (!m)
      Fail(p.line, Format("no published method %s for %s", p.value.s.c_str(), p.name.c_str()));
    // DrawPanel needs no test of its own: it is the one slot left when the other three are null.
    Kind wanted = notify      ? Kind::Notify
                  : close     ? Kind::Close
                  : canResize ? Kind::CanResize
                              : Kind::DrawPanel;
    bool ok = false;
    switch (wanted) {
      case Kind::Notify:
        // get_if gives null when the method holds another handler type. ok then stays false, and
        // the mismatch is reported below instead of leaving the event silently unbound.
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
  // Used when the stored text gives no PixelsPerInch.
  int ppi_ = 96;
  // In creation order, which the alignment in Build relies on. The builder does not own these;
  // they are constructed with the form as owner.
  std::vector<TComponent*> created_;
  std::set<String, NoCase> bound_;
};

}  // namespace

void LoadStoredForm(TCustomForm& form, std::string_view text,
                    const std::vector<PublishedField>& fields,
                    const std::vector<PublishedMethod>& methods) {
  // Errors name the class until the parsed text supplies the form's own name.
  String formName = form.ClassName();
  try {
    Object root = formtext::Parse(text);
    if (!root.name.empty()) formName = root.name;
    Builder(form, fields, methods).Build(root);
  } catch (const formtext::LineError& e) {
    // A failed load must not leave the form in its loading state, where handlers such as OnChange
    // are held back. Errors of other types pass through unchanged.
    form.SetLoading(false);
    throw EFormError(
        Format("Error reading form %s, line %d: %s", formName.c_str(), e.line, e.what.c_str()));
  }
}

}  // namespace vcl
