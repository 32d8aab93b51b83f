/*
 * Links components into their owner's list and takes them out again. The constructor stores the
 * iterator of its own entry and the destructor erases through it, so leaving needs no search, and
 * DestroyComponents can delete the last entry until the list is empty.
 */
#include "ui/component.h"

#include <algorithm>
#include <iterator>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/messages.h"

namespace scankeys::ui {

bool IsValidIdent(std::string_view name) {
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0])) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

Component::Component(Component* owner) : owner_(owner) {
    if (owner_) slot_ = owner_->components_.insert(owner_->components_.end(), this);
}

Component::~Component() {
    // Watches expire before the owned components go, so code run by their destructors already sees
    // this one as dead.
    life_.reset();
    DestroyComponents();
    if (owner_) owner_->components_.erase(slot_);
}

std::weak_ptr<void> Component::LifeToken() {
    if (!life_) life_ = std::make_shared<char>();
    return life_;
}

void Component::DestroyComponents() {
    while (!components_.empty()) delete components_.back();  // each erases itself
}

void Component::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError(messages::InvalidComponentName(name));
    // A change of case only, such as button1 to Button1, skips the search, which would find this
    // component itself.
    if (owner_ && !EqualsIgnoringAsciiCase(name_, name) && !name.empty() && owner_->FindComponent(name))
        throw EComponentError(messages::DuplicateComponentName(name));
    name_ = name;
}

Component* Component::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (Component* c : components_)
        if (EqualsIgnoringAsciiCase(c->name_, name)) return c;
    return nullptr;
}

}  // namespace scankeys::ui
