#pragma once
// Components with an owner and a name. An owner destroys what it owns, from
// the last created to the first; a component that is destroyed first leaves
// its owner as it goes.

#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace scankeys::ui {

class Component {
public:
    explicit Component(Component* owner);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Component* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    // Raises EComponentError when the name is not an identifier (ASCII
    // letters, digits and underscores, not starting with a digit) or when
    // another component of the same owner has it, ignoring ASCII case.
    void SetName(const std::string& name);
    const std::list<Component*>& Components() const { return components_; }
    // The owned component of that name, ignoring ASCII case, or null.
    Component* FindComponent(std::string_view name) const;

    // Destroys every owned component, last created first.
    void DestroyComponents();

    // Expires when the component dies: lets code that waits in a nested
    // message loop find out whether what it holds is still there.
    std::weak_ptr<void> LifeToken();

private:
    std::shared_ptr<char> life_;
    Component* owner_;
    std::string name_;
    std::list<Component*> components_;
    std::list<Component*>::iterator slot_;  // this component in its owner's list
};

bool IsValidIdent(std::string_view name);

// A watch on a component that tells whether it is still alive.
class ComponentWatch {
public:
    explicit ComponentWatch(Component& component) : life_(component.LifeToken()) {}
    bool Alive() const { return !life_.expired(); }

private:
    std::weak_ptr<void> life_;
};

}  // namespace scankeys::ui
