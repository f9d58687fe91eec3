#include "Component.h"

#include <algorithm>

bool IsValidIdent(const UnicodeString& name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    // Those referring to this one forget it before anything else goes.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        other->freeNotifies_.erase(std::remove(other->freeNotifies_.begin(), other->freeNotifies_.end(), this),
                                   other->freeNotifies_.end());
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::SetName(const UnicodeString& name)
{
    if (name == name_)
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(QStringLiteral("\"%1\" is not a valid component name").arg(name));
    if (owner_ && !name.isEmpty()) {
        const TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    name_ = name;
}

TComponent* TComponent::FindComponent(const UnicodeString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // A form holds hundreds; names of another length are passed over without comparing them
    // (Qt folds case character by character, so names equal in any case are equally long).
    for (TComponent* c : components_) {
        if (c->name_.size() == name.size() && c->name_.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component->owner_ == this)
        return;
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    if (!component->name_.isEmpty() && FindComponent(component->name_))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(component->name_));
    components_.push_back(component);
    component->owner_ = this;
    if (component->listensForInserts_)
        insertListeners_.push_back(component);
    notifyAll(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    // Searched from the end, where the component freed last (the one made last) stands.
    auto last = std::find(components_.rbegin(), components_.rend(), component);
    if (last == components_.rend())
        return;
    notifyAll(component, opRemove);
    last = std::find(components_.rbegin(), components_.rend(), component);
    if (last != components_.rend())
        components_.erase(std::next(last).base());
    if (component->listensForInserts_)
        insertListeners_.erase(std::remove(insertListeners_.begin(), insertListeners_.end(), component),
                               insertListeners_.end());
    component->owner_ = nullptr;
}

void TComponent::ListenForInserts()
{
    if (listensForInserts_)
        return;
    listensForInserts_ = true;
    if (owner_)
        owner_->insertListeners_.push_back(this);
}

void TComponent::DestroyComponents()
{
    // Every sibling goes too, so telling each one of every other would cost the square of their
    // number; what one component keeps of another outside its owner's lists it registers with
    // FreeNotification, and those notices still come from each destructor.
    const bool wasFreeing = freeingOwned_;
    freeingOwned_ = true;
    while (!components_.empty()) {
        TComponent* last = components_.back();
        RemoveComponent(last);
        delete last;
    }
    freeingOwned_ = wasFreeing;
}

void TComponent::notifyAll(TComponent* component, TOperation operation)
{
    Notification(component, operation);
    // Once this one is going, so is every component it owns, whoever frees them first (a form's
    // controls go with their parents before the form frees the rest): as in DestroyComponents,
    // the siblings are not told of each other.
    if ((freeingOwned_ || destroying_) && operation == opRemove)
        return;
    // A snapshot: a handler may free components while it is told. An insertion reaches only
    // the siblings that listen for one.
    const std::vector<TComponent*> siblings = operation == opInsert ? insertListeners_ : components_;
    for (TComponent* c : siblings) {
        if (c != component)
            c->Notification(component, operation);
    }
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    component->freeNotifies_.erase(std::remove(component->freeNotifies_.begin(), component->freeNotifies_.end(), this),
                                   component->freeNotifies_.end());
}

void TComponent::EndLoading()
{
    loading_ = false;
    Loaded();
}
