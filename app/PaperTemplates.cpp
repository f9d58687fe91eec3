/*
 * Reads the template descriptions from the program's resources into flat lists of plain records,
 * without making a control. The walk goes down the object tree and hands each object's font size
 * to its children, starting from the root's. A grid's record also gets a width for each column.
 * Each orientation's template is parsed when first asked for and then kept until the program ends.
 */
#include "PaperTemplates.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/gui/FormBinary.h"
#include "platform/gui/FormParser.h"
#include "platform/gui/Grids.h"

#include <QFile>

namespace {

// Points of a font described by its pixel height, as a font object at screen resolution gives them.
int pointsOfHeight(long long height)
{
    TFont font;
    font.SetHeight(int(height));
    return font.Size();
}

// The font size an object's properties set; `inherited` when they set none (the parent's font).
int fontSize(const std::vector<FormProperty>& properties, int inherited)
{
    // The first whole-number height or size in property order decides; values of another kind are
    // passed over.
    for (const FormProperty& p : properties) {
        if (p.value.kind != FormValue::Integer)
            continue;
        if (p.name == QLatin1String("Font.Height"))
            return pointsOfHeight(p.value.integer);
        if (p.name == QLatin1String("Font.Size"))
            return int(p.value.integer);
    }
    return inherited;
}

// The record of one object: its box, its font and, for a grid, its columns and rows.
TTemplateObject readObject(const FormObject& object, int parentFontSize)
{
    TTemplateObject record;
    record.Name = object.name;
    record.ClassName = object.className;
    record.FontSize = fontSize(object.properties, parentFontSize);
    int defaultColWidth = TCustomGrid::InitialColWidth;
    // Only remembered during the loop, since the column count and default width it depends on may
    // come later in the property order.
    const FormValue* colWidths = nullptr;
    for (const FormProperty& p : object.properties) {
        // A value of another kind reads as 0, which for a count is the same as not being given.
        const auto integer = [&p] { return p.value.kind == FormValue::Integer ? int(p.value.integer) : 0; };
        if (p.name == QLatin1String("Left"))
            record.Left = integer();
        else if (p.name == QLatin1String("Top"))
            record.Top = integer();
        else if (p.name == QLatin1String("Width"))
            record.Width = integer();
        else if (p.name == QLatin1String("Height"))
            record.Height = integer();
        else if (p.name == QLatin1String("ColCount"))
            record.ColCount = integer();
        else if (p.name == QLatin1String("RowCount"))
            record.RowCount = integer();
        else if (p.name == QLatin1String("DefaultColWidth"))
            defaultColWidth = integer();
        else if (p.name == QLatin1String("ColWidths") && p.value.kind == FormValue::List)
            colWidths = &p.value;
    }
    // Any one of the three marks a grid, so an object with only a width list still gets default
    // counts below.
    const bool grid = record.ColCount != 0 || record.RowCount != 0 || colWidths;
    if (!grid)
        return record;
    if (record.ColCount == 0)
        record.ColCount = TCustomGrid::DefaultLineCount;
    if (record.RowCount == 0)
        record.RowCount = TCustomGrid::DefaultLineCount;
    // Each column starts at the default width and the list overrides from the left: 4 columns,
    // default 64 and a list of 100, 20 give 100, 20, 64, 64.
    record.ColWidths.assign(size_t(record.ColCount), defaultColWidth);
    if (colWidths) {
        // Widths beyond the column count are ignored; an entry that is no integer leaves its
        // column at the default.
        for (size_t i = 0; i < colWidths->list.size() && i < record.ColWidths.size(); ++i)
            if (colWidths->list[i].kind == FormValue::Integer)
                record.ColWidths[i] = int(colWidths->list[i].integer);
    }
    return record;
}

// Every object below `parent`, depth first, each with the font it inherits.
void readChildren(const FormObject& parent, int parentFontSize, std::vector<TTemplateObject>& objects)
{
    for (const FormObject& child : parent.children) {
        objects.push_back(readObject(child, parentFontSize));
        // The size is passed by value, so it holds even when the recursion makes the vector grow
        // and move its records.
        readChildren(child, objects.back().FontSize, objects);
    }
}

} // namespace

TPaperTemplate::TPaperTemplate(const UnicodeString& description)
{
    const QString path = QStringLiteral(":/forms/%1.form").arg(description);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFormError(QStringLiteral("%1: the form description cannot be read").arg(path));
    // The root only supplies the starting font size; it gets no record of its own.
    const FormObject root = ParseFormData(file.readAll(), path);
    // A font's own default size stands for a template that names none.
    readChildren(root, fontSize(root.properties, TFont().Size()), objects_);
}

const TTemplateObject* TPaperTemplate::Find(const UnicodeString& name) const
{
    // A parent comes before its children in the list, and the first match wins; the result points
    // into this template's list.
    for (const TTemplateObject& object : objects_)
        if (object.Name == name)
            return &object;
    return nullptr;
}

int PaperScaleDivisor(int paperIndex)
{
    static const int divisors[12] = {43, 43, 60, 60, 85, 90, 120, 120, 50, 50, 69, 69};
    if (paperIndex < 0 || paperIndex >= 12)
        return 60;
    return divisors[paperIndex];
}

bool PaperIsLandscape(int paperIndex)
{
    // The range is tested as well as the parity: 13 is odd, yet counts as portrait.
    return paperIndex >= 0 && paperIndex < 12 && paperIndex % 2 == 1;
}

const TPaperTemplate& PaperTemplateForPaper(int paperIndex)
{
    if (PaperIsLandscape(paperIndex)) {
        // If reading throws, the static stays unset and the next call tries again.
        static const TPaperTemplate landscape(QStringLiteral("A4L_Form"));
        return landscape;
    }
    static const TPaperTemplate portrait(QStringLiteral("A4P_Form"));
    return portrait;
}
