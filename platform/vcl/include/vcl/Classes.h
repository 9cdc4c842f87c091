#pragma once
// Base classes: objects, components with owners and names, string lists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/SysUtils.h"

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
  virtual const char* ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// An ordered list of byte strings. Owners (combo and list boxes) watch it so
// that their peers and selection follow every change.
class TStrings {
 public:
  virtual ~TStrings() = default;
  int Add(const String& s);
  void Insert(int index, const String& s);
  void Delete(int index);  // EListError when out of range
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const String& Strings(int index) const;  // EListError "List index out of bounds (%d)"
  void SetStrings(int index, const String& s);
  const String& operator[](int index) const { return Strings(index); }
  int IndexOf(const String& s) const;             // byte-exact; -1 when absent
  void Assign(const std::vector<String>& items);  // Clear, then the new items
  const std::vector<String>& Items() const { return items_; }
  String Text() const;  // every line followed by "\r\n", as the library does

  std::function<void()> OnChange;

 private:
  void Changed();
  std::vector<String> items_;
};

class TStringList : public TStrings {};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;  // frees owned components, last created first
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  const char* ClassName() const override { return "TComponent"; }

  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  TComponent* FindComponent(const String& name) const;  // case-insensitive, owned only

  // Called after a stored form has set every property (VCL's Loaded).
  virtual void Loaded() {}
  // True while a stored form is being read into this component.
  bool Loading() const { return loading_; }
  void SetLoading(bool v) { loading_ = v; }

 protected:
  // Frees the owned components now; a derived destructor calls it while the
  // object is still whole.
  void DestroyComponents();

 private:
  void RemoveComponent(TComponent* c);
  String name_;
  TComponent* owner_;
  std::vector<TComponent*> components_;
  bool loading_ = false;
};

}  // namespace vcl
