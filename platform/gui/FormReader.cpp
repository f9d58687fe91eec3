/*
 * Turns a parsed form description into live components on a form, and keeps the table of classes
 * this relies on. Text, binary data and files all end in ReadFormObject, which sets the root's
 * properties on the form and then walks the nested objects depth first, creating, naming,
 * parenting and filling each one. Classes are found by lower-cased name, and properties through
 * the class and then its ancestors. One FormLoadContext carries the file name and current line
 * through the whole walk, so errors can name the place, and collects the steps that must wait
 * until every component exists.
 */
#include "FormReader.h"

#include "ClassRegistry.h"
#include "FormBinary.h"
#include "Forms.h"

#include <QFile>

void FormLoadContext::Fail(const QString& what) const
{
    throw EFormError(QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(what));
}

void FormLoadContext::Defer(std::function<void(const FormLoadContext&)> step) const
{
    if (!deferred)
        Fail(QStringLiteral("a component reference cannot be resolved here"));
    deferred->push_back([self = *this, step = std::move(step)] { step(self); });
}

const PropertyInfo* ClassInfo::Find(const QString& property) const
{
    const QString key = property.toLower();
    // The nearest class wins, so a property entered again in a derived class hides the ancestor's.
    // Keys must be stored in lower case to be found here.
    for (const ClassInfo* c = this; c; c = c->Parent()) {
        auto it = c->properties.find(key);
        if (it != c->properties.end())
            return &it->second;
    }
    return nullptr;
}

const ClassInfo* ClassInfo::Parent() const
{
    // Tables stay where they are once made, so the parent is looked up by name only once.
    if (!parentInfo_ && !parent.isEmpty())
        parentInfo_ = ClassRegistry::Find(parent);
    return parentInfo_;
}

namespace {

std::map<QString, ClassInfo>& classes()
{
    // Made on first use, so classes can be registered during static initialisation. Map entries
    // keep their address as others are added, which the cached parent pointers depend on.
    static std::map<QString, ClassInfo> all;
    return all;
}

std::vector<void (*)()>& pendingRegistrars()
{
    static std::vector<void (*)()> all;
    return all;
}

// Runs the registrars left for later (and those they leave in turn); false when there were none.
bool runPendingRegistrars()
{
    if (pendingRegistrars().empty())
        return false;
    while (!pendingRegistrars().empty()) {
        std::vector<void (*)()> pending;
        // The list is emptied before its registrars run. One that queues another therefore doesn't
        // disturb this loop, and one that looks up a class doesn't start the same batch again.
        pending.swap(pendingRegistrars());
        for (void (*registrar)() : pending)
            registrar();
    }
    return true;
}

// The class when registered so far, without running the registrars left for later.
const ClassInfo* findRegistered(const QString& name)
{
    RegisterStandardClasses();
    auto it = classes().find(name.toLower());
    return it == classes().end() ? nullptr : &it->second;
}

// True when the class is `ancestor` or inherits from it.
bool DescendsFrom(const ClassInfo* info, const QString& ancestor)
{
    // The depth limit ends the walk if parent names form a circle.
    for (int depth = 0; info && depth < 64; ++depth) {
        if (info->name.compare(ancestor, Qt::CaseInsensitive) == 0)
            return true;
        info = info->parent.isEmpty() ? nullptr : ClassRegistry::Find(info->parent);
    }
    return false;
}

void setProperty(TObject* target, const ClassInfo* info, const FormProperty& p, FormLoadContext& ctx)
{
    // Set before anything can fail, so that Fail and steps queued by the setter refer to this
    // property's line.
    ctx.line = p.line;
    // Most names have no parts: they are looked up as they stand, without splitting.
    const QStringList path = p.name.contains(u'.') ? p.name.split(u'.') : QStringList{p.name};
    for (int i = 0; i < path.size(); ++i) {
        const PropertyInfo* prop = info->Find(path[i]);
        if (!prop)
            ctx.Fail(QStringLiteral("unknown property %1 of %2").arg(path.mid(0, i + 1).join(u'.'), info->name));
        if (i + 1 < path.size()) {
            if (!prop->object)
                ctx.Fail(QStringLiteral("property %1 of %2 has no parts").arg(path[i], info->name));
            // Steps into the part. For "Font.Name" the first pass finds Font and moves target and
            // info to that object and its class; the second finds Name there and sets it.
            target = prop->object(target);
            info = ClassRegistry::Find(prop->objectClass);
            if (!target || !info)
                ctx.Fail(QStringLiteral("property %1 cannot be set here").arg(p.name));
            continue;
        }
        if (!prop->set)
            ctx.Fail(QStringLiteral("property %1 of %2 takes its parts one by one").arg(path[i], info->name));
        // An EFormError already names file and line and passes unchanged; other Exceptions from a
        // setter gain them here.
        try {
            prop->set(target, p.value, ctx);
        } catch (const EFormError&) {
            throw;
        } catch (const Exception& e) {
            ctx.Fail(QStringLiteral("%1: %2").arg(p.name, e.Message));
        }
    }
}

// Adds each component to `created` before its own children, so parents precede children there. The
// form is passed to every creator, however deep the object lies.
void readChildren(TForm* form, TComponent* parent, const FormObject& object, FormLoadContext& ctx, std::vector<TComponent*>& created)
{
    for (const FormObject& child : object.children) {
        ctx.line = child.line;
        const ClassInfo* info = ClassRegistry::Find(child.className);
        if (!info || !info->create)
            ctx.Fail(QStringLiteral("unknown class %1").arg(child.className));
        TComponent* component = info->create(form);
        created.push_back(component);
        component->BeginLoading();
        try {
            component->SetName(child.name);
        } catch (const Exception& e) {
            ctx.Fail(e.Message);
        }
        auto* control = dynamic_cast<TControl*>(component);
        auto* parentControl = dynamic_cast<TWinControl*>(parent);
        // A control is parented before its properties are set. Under a parent that is no
        // TWinControl it gets no parent here; only non-controls go through SetParentComponent.
        if (control && parentControl)
            control->SetParent(parentControl);
        else if (!control)
            component->SetParentComponent(parent);
        for (const FormProperty& p : child.properties)
            setProperty(component, info, p, ctx);
        readChildren(form, component, child, ctx, created);
    }
}

} // namespace

ClassInfo& ClassRegistry::Register(const QString& name, const QString& parent, std::function<TComponent*(TComponent*)> create)
{
    // Registering a name again, in any letter case, reuses its entry: pointers to it stay valid
    // and properties already in its table remain. The cached parent is cleared because the parent
    // name may differ.
    ClassInfo& info = classes()[name.toLower()];
    info.name = name;
    info.parent = parent;
    info.parentInfo_ = nullptr;
    info.create = std::move(create);
    return info;
}

const ClassInfo* ClassRegistry::Find(const QString& name)
{
    // Queued registrars run only when the name is not yet known, so common lookups don't pay for
    // them.
    const ClassInfo* info = findRegistered(name);
    if (!info && runPendingRegistrars())
        info = findRegistered(name);
    return info;
}

void ClassRegistry::RegisterOnDemand(void (*registrar)())
{
    pendingRegistrars().push_back(registrar);
}

QStringList ClassRegistry::Names()
{
    RegisterStandardClasses();
    runPendingRegistrars();
    QStringList names;
    for (const auto& [key, info] : classes())
        names << info.name;
    return names;
}

const ClassInfo* ClassRegistry::FindFor(const TObject* object)
{
    RegisterStandardClasses();
    runPendingRegistrars();
    // Must precede typeid, which throws when given a dereferenced null pointer.
    if (!object)
        return nullptr;
    const std::type_info& type = typeid(*object);
    const ClassInfo* best = nullptr;
    int bestDepth = -1;
    for (const auto& [key, info] : classes()) {
        if (info.type && *info.type == type)
            return &info;
        if (!info.isInstance || !info.isInstance(object))
            continue;
        // Of the classes the object belongs to, the one furthest from the root is its own.
        int depth = 0;
        for (const ClassInfo* c = &info; c && depth < 64; ++depth)
            c = c->parent.isEmpty() ? nullptr : Find(c->parent);
        // An exact type match has already returned. Otherwise a class with two ancestors counts
        // depth 3 and beats its parent at 2; at equal depth the first in key order stays.
        if (depth > bestDepth) {
            best = &info;
            bestDepth = depth;
        }
    }
    return best;
}

void ReadFormText(TForm* form, const QString& text, const QString& fileName)
{
    ReadFormObject(form, ParseFormText(text, fileName), fileName);
}

void ReadFormData(TForm* form, const QByteArray& bytes, const QString& fileName)
{
    ReadFormObject(form, ParseFormData(bytes, fileName), fileName);
}

void ReadFormObject(TForm* form, const FormObject& root, const QString& fileName)
{
    FormLoadContext ctx{form, fileName, root.line};
    // The root's properties are set on the form: a root of any other class (a band, a label)
    // is read with the form's properties. The root is mostly the form's own unregistered class,
    // and the classes left for later are no forms, so they are not built for it.
    const ClassInfo* info = findRegistered(root.className);
    if (!info || !DescendsFrom(info, QStringLiteral("TForm")))
        info = ClassRegistry::Find(QStringLiteral("TForm"));
    std::vector<std::function<void()>> deferred;
    // Defer fails until this is set. The list is local, so queued steps have to run before this
    // function returns.
    ctx.deferred = &deferred;
    std::vector<TComponent*> created;
    form->BeginLoading();
    try {
        if (!root.name.isEmpty())
            form->SetName(root.name);
        for (const FormProperty& p : root.properties)
            setProperty(form, info, p, ctx);
        readChildren(form, form, root, ctx, created);
    } catch (...) {
        // Closes the loading state on failure, skipping components where it never began.
        // Components already created are not deleted here, and properties already set stay set.
        for (TComponent* c : created)
            if (c->Loading())
                c->EndLoading();
        form->EndLoading();
        throw;
    }
    // Loading ends for parents before their children and for the form last.
    for (TComponent* c : created)
        c->EndLoading();
    form->EndLoading();
    // References to components come last, when every component is read and complete.
    for (const auto& step : deferred)
        step();
}

void ReadFormDescription(TForm* form, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFormError(QStringLiteral("%1: the form description cannot be read").arg(path));
    ReadFormData(form, file.readAll(), path);
}
