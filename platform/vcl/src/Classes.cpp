/*
 * Provides an observable string list and the ownership tree of components. Each edit of the list
 * changes the items first and then calls OnChange, so a handler sees the new content. A component
 * joins its owner's list on construction, leaves it on destruction and deletes whatever it still
 * owns.
 */
#include "vcl/Classes.h"

#include <strings.h>

#include <algorithm>

namespace vcl {

namespace {
[[noreturn]] void OutOfBounds(int index) {
  throw EListError(Format("List index out of bounds (%d)", index));
}
}  // namespace

int TStrings::Add(const String& s) {
  items_.push_back(s);
  Changed();
  return Count() - 1;
}

void TStrings::Insert(int index, const String& s) {
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) OutOfBounds(index);
  items_.insert(items_.begin() + index, s);
  Changed();
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStrings::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

const String& TStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  return items_[static_cast<std::size_t>(index)];
}

void TStrings::SetStrings(int index, const String& s) {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  items_[static_cast<std::size_t>(index)] = s;
  Changed();
}

int TStrings::IndexOf(const String& s) const {
  auto it = std::find(items_.begin(), items_.end(), s);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TStrings::Assign(const std::vector<String>& items) {
  // Clear first, as the library does: owners drop their selection.
  Clear();
  // Replacing a filled list by another therefore notifies twice, first with no items and then with
  // the new ones.
  if (items.empty()) return;
  items_ = items;
  Changed();
}

String TStrings::Text() const {
  String out;
  // The last line gets its line break too: "a", "b" gives "a\r\nb\r\n".
  for (const auto& s : items_) out += s + "\r\n";
  return out;
}

void TStrings::Changed() {
  if (OnChange) OnChange();
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    // Unlinked before the delete, so the child's destructor does not search this list again.
    // Taking the last entry anew each time also copes with a destructor that deletes its siblings.
    components_.pop_back();
    c->owner_ = nullptr;
    delete c;
  }
}

TComponent* TComponent::FindComponent(const String& name) const {
  // Unnamed components would otherwise match an empty name.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (strcasecmp(c->name_.c_str(), name.c_str()) == 0) return c;
  return nullptr;
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
}

}  // namespace vcl
