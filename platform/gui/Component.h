// Components: named objects owned by other components and freed with them.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

// A component fault (duplicate or invalid name, and the like).
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

// What a notification reports about a component.
enum TOperation { opInsert, opRemove };

// States a component passes through.
enum TComponentStateFlag { csLoading, csDestroying };

// The root of everything a form holds: owns the components created with it as owner.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    // Frees every owned component (last created first), then leaves the owner.
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The component that frees this one, or nullptr.
    TComponent* Owner() const { return owner_; }
    // The name; unique (ignoring case) among the owner's components.
    UnicodeString Name() const { return name_; }
    // Renames; throws EComponentError for an invalid identifier or a name already used.
    virtual void SetName(const UnicodeString& name);
    // A number for the program's own use.
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    // Number of owned components.
    int ComponentCount() const { return int(components_.size()); }
    // The owned component at `index`, in creation order.
    TComponent* Components(int index) const { return components_.at(size_t(index)); }
    // The owned component with this name (ignoring case), or nullptr.
    TComponent* FindComponent(const UnicodeString& name) const;
    // True while the component is being read from a form description.
    bool Loading() const { return loading_; }
    // True once destruction has begun.
    bool Destroying() const { return destroying_; }
    // True while a form designer edits the component. Nothing in the program sets it; the
    // design-time drawing of some report controls is kept for a designer (and its tests).
    bool Designing() const { return designing_; }
    void SetDesigning(bool Value) { designing_ = Value; }
    // Takes ownership of a component (removing it from its previous owner).
    void InsertComponent(TComponent* component);
    // Gives up ownership of a component without freeing it.
    void RemoveComponent(TComponent* component);
    // Asks that `component` be told (Notification with opRemove) when this one is freed, and
    // this one when `component` is: for components referred to but not owned.
    void FreeNotification(TComponent* component);
    // Withdraws FreeNotification both ways.
    void RemoveFreeNotification(TComponent* component);
    // Frees every owned component, last created first. This one is told of each removal; the
    // others, going as well, are not (free notifications still arrive). The same holds for an
    // owned component freed in any other way once this one's destruction has begun.
    void DestroyComponents();

    // Puts a component read from a form description inside the component it was nested in
    // (a menu item in its menu); controls get their Parent instead, others ignore it.
    virtual void SetParentComponent(TComponent*) {}

    // Marks the start of reading from a form description (for the loader).
    void BeginLoading() { loading_ = true; }
    // Ends reading and runs Loaded (for the loader).
    void EndLoading();

protected:
    // Marks the start of destruction early, in a derived destructor that frees what refers back
    // to the component (so that those parts see Destroying()).
    void BeginDestruction() { destroying_ = true; }
    // Told when a component is inserted into this one or removed from it, when a component is
    // removed from this one's owner (not while the owner's components all go: see
    // DestroyComponents), and (after ListenForInserts) when the owner gains one.
    virtual void Notification(TComponent* component, TOperation operation);
    // Asks to be told (Notification with opInsert) of every component this one's owner gains
    // from now on. Only components that ask hear of their siblings' insertion, so that adding
    // to an owner of thousands costs no more than adding to an owner of a few.
    void ListenForInserts();
    // Runs after a form description set all properties of the component.
    virtual void Loaded() {}
    // Points `field` at `value` (a component referred to, not owned), moving the free
    // notification from the old component to the new one; false when nothing changed.
    template <class T>
    bool SetReference(T*& field, T* value)
    {
        if (field == value)
            return false;
        if (field)
            RemoveFreeNotification(field);
        field = value;
        if (field)
            FreeNotification(field);
        return true;
    }

private:
    void notifyAll(TComponent* component, TOperation operation);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;  // told when this one is freed, and the other way
    std::vector<TComponent*> insertListeners_;  // owned components told of each insertion
    bool listensForInserts_ = false;
    UnicodeString name_;
    int tag_ = 0;
    bool loading_ = false;
    bool designing_ = false;
    bool destroying_ = false;
    bool freeingOwned_ = false;  // inside DestroyComponents
};

// True when the text is a valid component name (a letter or "_" then letters, digits or "_").
bool IsValidIdent(const UnicodeString& name);
