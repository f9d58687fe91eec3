// The property walk: every published property of a class, set to a value a fresh object does
// not have, written into a form description, read back into a new form and compared, so that a
// report file keeps whatever its components carry. The engine's tests walk the report classes,
// the export tests the filter components.
#pragma once

#include "platform/gui/ClassRegistry.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Grids.h"
#include "platform/gui/StdCtrls.h"
#include "report/controls/DBGrids.h"
#include "report/controls/QRGridReport.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRPGrid.h"
#include "report/controls/QRWebFrames.h"
#include "report/core/QRBands.h"
#include "report/core/QRCompositeReport.h"
#include "report/core/QRController.h"
#include "report/core/QRFormClasses.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinterSettings.h"
#include "report/expr/QRDataSet.h"
#include "report/preview/QRPreview.h"

#include "platform/win/MessageBoxScript.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>


namespace propertywalk {

// The event types report classes publish; every one gets a handler of its own on the form.
template <class Event>
struct EventArguments;
template <class... A>
struct EventArguments<std::function<void(A...)>> {
    template <class Form>
    static void Register(Form* form, const QString& name)
    {
        form->RegisterHandler(name, &Form::template Handle<A...>);
    }
};

// A form that offers one do-nothing handler for each event type, named "Handler<n>".
class WalkForm : public TForm {
public:
    WalkForm() : TForm(nullptr)
    {
        add<TNotifyEvent>();
        add<TQRReportBeforePrintEvent>();
        add<TQRNotifyEvent>();
        add<TQROnNeedDataEvent>();
        add<TQRPrinterSettingsEvent>();
        add<TQRPreviewXEvent>();
        add<TQRStandPrevEvent>();
        add<TQRStandPrevMouseEvent>();
        add<TQRBandBeforePrintEvent>();
        add<TQRBandAfterPrintEvent>();
        add<TQRLabelOnPrintEvent>();
        add<TCPEventHandler>();
        add<TDLEventHandler>();
        add<TCompositeEvent>();
        add<TQRPAfterReportFormCreatedEvent>();
        add<TQRPageAvailableEvent>();
        add<TQRProgressUpdateEvent>();
        add<TQRPreviewHyperlinkEvent>();
        add<TMouseEvent>();
        add<TMouseMoveEvent>();
        add<TMouseWheelEvent>();
        add<TMouseWheelUpDownEvent>();
        add<TContextPopupEvent>();
        add<TDragOverEvent>();
        add<TEndDragEvent>();
        add<TKeyEvent>();
        add<TKeyPressEvent>();
        // Components a reference may name, made in code as an application form makes them.
        named(new TQRMemDataSet(QStringLiteral("Data1"), this), "Data1");
        named(new TDataSource(this), "Source1");
        named(new TRororAvu(this), "Report1");
        named(new TQRBand(this), "Band1");
        named(new TQRBand(this), "Band2");
        named(new TQRPreviewController(this), "Controller1");
        named(new TDBGrid(this), "DBGrid1");
        named(new TStringGrid(this), "StringGrid1");
        named(new TRichEdit(this), "RichEdit1");
    }

    template <class... A>
    void Handle(A...)
    {
    }
    // The handler name fitting an event type; empty when the form has none.
    QString HandlerFor(const std::type_info& type) const
    {
        auto it = names_.find(std::type_index(type));
        return it == names_.end() ? QString() : it->second;
    }

private:
    static void named(TComponent* c, const char* name) { c->SetName(QLatin1String(name)); }
    template <class Event>
    void add()
    {
        if (names_.count(std::type_index(typeid(Event))))
            return;
        const QString name = QStringLiteral("Handler%1").arg(names_.size());
        EventArguments<Event>::Register(this, name);
        names_[std::type_index(typeid(Event))] = name;
    }
    std::map<std::type_index, QString> names_;
};

// Every property of a class and its ancestors, each under its own name once.
inline std::vector<std::pair<QString, const PropertyInfo*>> propertiesOf(const ClassInfo* info)
{
    std::map<QString, const PropertyInfo*> found;
    for (const ClassInfo* c = info; c; c = c->parent.isEmpty() ? nullptr : ClassRegistry::Find(c->parent))
        for (const auto& [name, p] : c->properties)
            found.emplace(name, &p);
    // A string list's items come first, as the environment's expressions follow its names.
    std::vector<std::pair<QString, const PropertyInfo*>> list;
    for (const auto& entry : found)
        if (entry.first == u"strings")
            list.push_back(entry);
    for (const auto& entry : found)
        if (entry.first != u"strings")
            list.push_back(entry);
    return list;
}

inline FormValue identValue(const QString& text)
{
    FormValue v;
    v.kind = FormValue::Ident;
    v.text = text;
    return v;
}

// What a class's own behaviour does to a value the walk wrote, for the class and the classes
// descending from it: the value read back is `expected` of the loaded object (the subject, also
// for a property of one of its parts), or, without it, is not compared.
struct WalkException {
    const char* className;
    std::vector<const char*> properties;
    const char* reason;
    std::function<QString(TObject*)> expected;
};

inline QString colorText(TColor color)
{
    return QString::number(color);
}

inline const std::vector<WalkException>& walkExceptions()
{
    static const std::vector<WalkException> table = {
        {"TQRWebLabel", {"color"}, "a valid web colour text sets the colour, and the text is stored after it",
         [](TObject* o) { return colorText(WebColorToColor(dynamic_cast<TQRWebLabel*>(o)->QRWebColor())); }},
        {"TQRWebLabel", {"flashcolor"}, "a valid web flash colour text sets the flash colour, and the text is stored after it",
         [](TObject* o) { return colorText(WebColorToColor(dynamic_cast<TQRWebLabel*>(o)->QRWebFlashColor())); }},
        {"TQRWebLabel", {"left", "width", "size.left", "size.width"},
         "web labels start with AutoSize off, which the walk turns on: an auto-sized label takes its caption's "
         "width again as it is read, keeping its right edge or centre as its alignment says",
         nullptr},
        {"TQRWebSplitter", {"brush.color", "pen.color"}, "the web colour text sets the brush and pen colours",
         [](TObject* o) { return colorText(WebColorToColor(dynamic_cast<TQRWebSplitter*>(o)->QRWebColor())); }},
        {"TQRWebSplitter", {"brush.style"},
         "the splitter is a solid rectangle: its web colour colours the brush, which makes a clear brush solid",
         [](TObject*) { return QString::number(bsSolid); }},
    };
    return table;
}

// The exception for a property of a class, or nullptr when the walk expects the value it wrote.
inline const WalkException* exceptionFor(const QString& className, const QString& property)
{
    for (const WalkException& e : walkExceptions()) {
        bool descends = false;
        for (const ClassInfo* c = ClassRegistry::Find(className); c && !descends;
             c = c->parent.isEmpty() ? nullptr : ClassRegistry::Find(c->parent))
            descends = c->name.compare(QLatin1String(e.className), Qt::CaseInsensitive) == 0;
        if (descends && std::count(e.properties.begin(), e.properties.end(), property))
            return &e;
    }
    return nullptr;
}

// One property's value as a description stores it, read from the object.
struct StoredValue {
    FormValue value;
    QString text;  // for messages and comparison
};

class PropertyWalk {
public:
    PropertyWalk(WalkForm& form, const QString& className, std::vector<QString>& faults)
        : form_(form), className_(className), faults_(faults)
    {
    }

    // Sets every property of `object` (under `path`) to a value its fresh state does not have.
    void Change(TObject* object, const ClassInfo* info, const QString& path)
    {
        for (const auto& [name, p] : propertiesOf(info)) {
            const QString where = className_ + u'.' + path + name;
            // The parent switches give way to the values set beside them (a font set is no
            // longer the parent's), so they are left to follow.
            if (name.startsWith(u"parent") && p->ordinalKind == TOrdinalKind::Boolean)
                continue;
            if (!readAndWritten(*p)) {
                faults_.push_back(where + QStringLiteral(": no reader or writer by name"));
                continue;
            }
            switch (p->kind) {
            case TPropertyKind::Ordinal:
                p->setOrdinal(object, otherOrdinal(*p, p->getOrdinal(object)));
                break;
            case TPropertyKind::Float:
                p->setFloat(object, p->getFloat(object) + 2.5L);
                break;
            case TPropertyKind::String:
                p->setString(object, QStringLiteral("'%1 値'").arg(name));
                break;
            case TPropertyKind::Strings:
                p->setStrings(object, p->getStrings(object) << QStringLiteral("walk %1").arg(name));
                break;
            case TPropertyKind::Object:
                if (TObject* part = p->object(object)) {
                    if (const ClassInfo* partInfo = ClassRegistry::Find(p->objectClass))
                        Change(part, partInfo, path + name + u'.');
                }
                break;
            case TPropertyKind::Component:
                // The subject's own report and band first, as a description names them; each
                // reference of an object names a component of its own.
                for (TComponent* target : targets()) {
                    if (used_.count(target))
                        continue;
                    p->setComponent(object, target);
                    if (p->getComponent(object) == target) {
                        used_.insert(target);
                        break;
                    }
                }
                if (!p->getComponent(object))
                    faults_.push_back(where + QStringLiteral(": names none of the form's components"));
                break;
            case TPropertyKind::Event:
                // A fresh object has no handler; the description binds the form's one.
                if (form_.HandlerFor(*p->eventType).isEmpty())
                    faults_.push_back(where + QStringLiteral(": the test form has no handler of its type"));
                break;
            case TPropertyKind::Binary:  // written as read: pictures stay empty, lengths follow the rest
            case TPropertyKind::None:    // kept by the designer only
                break;
            }
        }
    }

    // The description lines of every property of `object`, from its present values.
    void Store(TObject* object, const ClassInfo* info, const QString& path, std::vector<FormProperty>& out,
               std::map<QString, QString>& texts)
    {
        for (const auto& [name, p] : propertiesOf(info)) {
            const QString where = path + name;
            if (p->kind == TPropertyKind::Object) {
                TObject* part = p->object(object);
                const ClassInfo* partInfo = ClassRegistry::Find(p->objectClass);
                if (part && partInfo)
                    Store(part, partInfo, where + u'.', out, texts);
                continue;
            }
            std::optional<StoredValue> stored = read(object, *p);
            if (!stored)
                continue;
            out.push_back(FormProperty{where, stored->value, 0});
            texts[where] = p->kind == TPropertyKind::Event ? QStringLiteral("bound") : stored->text;
        }
    }

    // Compares every property of `object` with the texts stored.
    void Compare(TObject* object, const ClassInfo* info, const QString& path, const std::map<QString, QString>& texts)
    {
        if (path.isEmpty())
            subject_ = object;
        for (const auto& [name, p] : propertiesOf(info)) {
            const QString where = path + name;
            if (p->kind == TPropertyKind::Object) {
                TObject* part = p->object(object);
                const ClassInfo* partInfo = ClassRegistry::Find(p->objectClass);
                if (part && partInfo)
                    Compare(part, partInfo, where + u'.', texts);
                continue;
            }
            // A band's place and pixel size follow its size holder and the page: the report
            // lays its bands out itself.
            if (path.isEmpty() && dynamic_cast<TQRCustomBand*>(object) &&
                (name == u"left" || name == u"top" || name == u"width" || name == u"height"))
                continue;
            auto it = texts.find(where);
            std::optional<StoredValue> now = read(object, *p);
            if (it == texts.end() || !now)
                continue;
            // Stored lengths go through the native unit; the single lengths compare them.
            if (p->kind == TPropertyKind::Binary && name == u"values")
                continue;
            QString expected = it->second;
            if (const WalkException* exception = exceptionFor(className_, where)) {
                if (!exception->expected)
                    continue;
                expected = exception->expected(subject_);
            }
            if (now->text != expected)
                faults_.push_back(QStringLiteral("%1.%2: wrote %3, read back %4").arg(className_, where, expected, now->text));
        }
    }

private:
    // True when the property can be read and written by name (binary data: read).
    static bool readAndWritten(const PropertyInfo& p)
    {
        switch (p.kind) {
        case TPropertyKind::Ordinal:
            return p.getOrdinal && p.setOrdinal;
        case TPropertyKind::Float:
            return p.getFloat && p.setFloat;
        case TPropertyKind::String:
            return p.getString && p.setString;
        case TPropertyKind::Strings:
            return p.getStrings && p.setStrings;
        case TPropertyKind::Object:
            return bool(p.object);
        case TPropertyKind::Component:
            return p.getComponent && p.setComponent;
        case TPropertyKind::Event:
            return p.getEvent && p.setEvent && p.eventType;
        case TPropertyKind::Binary:
            return bool(p.getBinary);
        case TPropertyKind::None:
            break;
        }
        return true;
    }

    // The components a reference may name: the holders, then the form's pool.
    std::vector<TComponent*> targets() const
    {
        std::vector<TComponent*> list;
        for (const char* name : {"Holder", "HolderBand"})
            if (TComponent* c = form_.FindComponent(QLatin1String(name)))
                list.push_back(c);
        for (int i = 0; i < form_.ComponentCount(); ++i)
            if (form_.Components(i)->Name() != u"Subject" && !std::count(list.begin(), list.end(), form_.Components(i)))
                list.push_back(form_.Components(i));
        return list;
    }

    // A value of the property other than `current`.
    static long long otherOrdinal(const PropertyInfo& p, long long current)
    {
        switch (p.ordinalKind) {
        case TOrdinalKind::Boolean:
            return current ? 0 : 1;
        case TOrdinalKind::Color:
            return current == 0x123456 ? 0x654321 : 0x123456;
        case TOrdinalKind::Enumeration:
            for (const auto& [name, value] : p.valueNames)
                if (value != current)
                    return value;
            return current;
        case TOrdinalKind::Set:
            return p.valueNames.empty() ? current : current ^ (1LL << p.valueNames.front().second);
        case TOrdinalKind::Integer:
            break;
        }
        return current + 3;
    }

    // The property's value as the description stores it; none for what is not stored.
    std::optional<StoredValue> read(TObject* object, const PropertyInfo& p)
    {
        StoredValue s;
        switch (p.kind) {
        case TPropertyKind::Ordinal: {
            if (!p.getOrdinal)
                return std::nullopt;
            const long long v = p.getOrdinal(object);
            s.text = QString::number(v);
            switch (p.ordinalKind) {
            case TOrdinalKind::Boolean:
                s.value = identValue(v ? QStringLiteral("True") : QStringLiteral("False"));
                return s;
            case TOrdinalKind::Enumeration:
                for (const auto& [n, e] : p.valueNames)
                    if (e == v)
                        s.value = identValue(n);
                if (s.value.kind != FormValue::Ident)
                    return std::nullopt;
                return s;
            case TOrdinalKind::Set:
                s.value.kind = FormValue::Set;
                for (const auto& [n, e] : p.valueNames)
                    if ((v >> e) & 1)
                        s.value.set << n;
                return s;
            case TOrdinalKind::Integer:
            case TOrdinalKind::Color:
                s.value.integer = v;
                return s;
            }
            return s;
        }
        case TPropertyKind::Float:
            if (!p.getFloat)
                return std::nullopt;
            s.value.kind = FormValue::Float;
            s.value.real = p.getFloat(object);
            // Lengths convert through the native unit, so they compare to a thousandth.
            s.text = QString::number(double(std::round(s.value.real * 1000) / 1000));
            return s;
        case TPropertyKind::String:
            if (!p.getString)
                return std::nullopt;
            s.value.kind = FormValue::String;
            s.value.text = p.getString(object);
            s.text = s.value.text;
            return s;
        case TPropertyKind::Strings:
            s.value.kind = FormValue::List;
            for (const QString& line : p.getStrings(object)) {
                FormValue item;
                item.kind = FormValue::String;
                item.text = line;
                s.value.list.push_back(item);
            }
            s.text = p.getStrings(object).join(u'|');
            return s;
        case TPropertyKind::Binary:
            if (!p.getBinary)
                return std::nullopt;
            s.value.kind = FormValue::Binary;
            s.value.binary = p.getBinary(object);
            s.text = QString::fromLatin1(s.value.binary.toHex());
            return s;
        case TPropertyKind::Component: {
            TComponent* target = p.getComponent ? p.getComponent(object) : nullptr;
            if (!target)
                return std::nullopt;
            s.value = identValue(target->Name());
            s.text = target->Name();
            return s;
        }
        case TPropertyKind::Event: {
            if (!p.getEvent || !p.eventType || form_.HandlerFor(*p.eventType).isEmpty())
                return std::nullopt;
            // A fresh object has no handler: the description binds the form's one of the type.
            const std::any handler = p.getEvent(object);
            s.value = identValue(form_.HandlerFor(*p.eventType));
            s.text = handler.has_value() && handler.type() == *p.eventType ? QStringLiteral("bound") : QStringLiteral("unbound");
            return s;
        }
        case TPropertyKind::Object:
        case TPropertyKind::None:
            break;
        }
        return std::nullopt;
    }

    WalkForm& form_;
    QString className_;
    std::set<TComponent*> used_;
    TObject* subject_ = nullptr;  // the object compared, whose parts the exceptions may look past
    std::vector<QString>& faults_;
};

// Puts a band on a report and a control on a band of a report, as a description does.
inline TWinControl* holderFor(TComponent* subject, TForm& form)
{
    if (!dynamic_cast<TQRCustomBand*>(subject) && !dynamic_cast<TQRPrintable*>(subject))
        return &form;
    auto* report = new TRororAvu(&form);
    report->SetName(QStringLiteral("Holder"));
    report->SetParent(&form);
    if (dynamic_cast<TQRCustomBand*>(subject))
        return report;
    auto* band = new TQRBand(&form);
    band->SetName(QStringLiteral("HolderBand"));
    band->SetParent(report);
    return band;
}

// The description of the form: the subject, inside the holders it needs.
inline FormObject describe(TComponent* subject, const QString& className, std::vector<FormProperty> properties)
{
    FormObject object{QStringLiteral("Subject"), className, 0, std::move(properties), {}};
    if (dynamic_cast<TQRCustomBand*>(subject) || dynamic_cast<TQRPrintable*>(subject)) {
        if (dynamic_cast<TQRPrintable*>(subject))
            object = FormObject{QStringLiteral("HolderBand"), QStringLiteral("TQRBand"), 0, {}, {object}};
        object = FormObject{QStringLiteral("Holder"), QStringLiteral("TRororAvu"), 0, {}, {object}};
    }
    return FormObject{QStringLiteral("WalkForm"), QStringLiteral("TForm"), 0, {}, {object}};
}

// Walks every property of each named class; the faults found, one line each.
inline std::vector<QString> WalkPublishedProperties(const QStringList& classes)
{
    // Setters that check names against the band show a message for the walk's texts.
    TMessageBoxScript boxes;
    std::vector<QString> faults;
    for (const QString& name : classes) {
        const ClassInfo* info = ClassRegistry::Find(name);
        WalkForm source;
        TComponent* subject = info->create(&source);
        subject->SetName(QStringLiteral("Subject"));
        TWinControl* holder = holderFor(subject, source);
        if (auto* control = dynamic_cast<TControl*>(subject))
            control->SetParent(holder);
        PropertyWalk walk(source, name, faults);
        walk.Change(subject, info, QString());
        std::vector<FormProperty> properties;
        std::map<QString, QString> written;
        walk.Store(subject, info, QString(), properties, written);

        WalkForm loaded;
        try {
            ReadFormObject(&loaded, describe(subject, name, properties), name);
        } catch (const EFormError& e) {
            faults.push_back(e.Message);
            continue;
        }
        TComponent* copy = loaded.FindComponent(QStringLiteral("Subject"));
        if (!copy) {
            faults.push_back(name + QStringLiteral(": not made"));
            continue;
        }
        PropertyWalk(loaded, name, faults).Compare(copy, info, QString(), written);
    }
    return faults;
}

// The faults as one text, a line each.
inline std::string FaultText(const std::vector<QString>& faults)
{
    QString all;
    for (const QString& fault : faults)
        all += fault + u'\n';
    return all.toStdString();
}

} // namespace propertywalk
