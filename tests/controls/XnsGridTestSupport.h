// A shown form holding an item grid set up as the page's item table, and ways to drive it.
#pragma once

#include "controls/XnsGrid.h"
#include "platform/gui/InplaceEdit.h"
#include "tests/gui/GuiTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

// Exposes the hooks an owner of the grid could reach.
class TestGrid : public XnsGrid {
public:
    using XnsGrid::ImageMap;
    using XnsGrid::MoveRow;
    using XnsGrid::XnsGrid;
};

struct GridForm : ShownForm {
    TestGrid* grid;
    explicit GridForm(int cols = 6, int rows = 15) : ShownForm(500, 400), grid(new TestGrid(&form))
    {
        grid->SetParent(&form);
        grid->SetColCount(cols);
        grid->SetFixedCols(0);
        grid->SetRowCount(rows);
        grid->SetFixedRows(1);
        grid->SetDefaultColWidth(60);
        grid->SetDefaultRowHeight(30);
        grid->SetBounds(0, 0, cols * 60, 5 * 30);
        grid->CanEdit = true;
        grid->EnableCtrlC = true;
        grid->EnableCtrlV = true;
        grid->SetFocus();
        QApplication::processEvents();
    }
    // The widget with the keyboard focus, where typed keys go.
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focus(), k, mods); }
    static void type(const QString& text)
    {
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(focus(), QString(c));
            } else {  // a character no key of the test keyboard makes, as an input method sends it
                QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(focus(), &e);
            }
        }
    }
    // A double click as the window system delivers it: press, release, then the double press.
    void doubleClick(int col, int row)
    {
        click(col, row);
        QTest::mouseDClick(grid->Widget(), Qt::LeftButton, {}, cellCentre(col, row));
    }
    // Centre of a cell in the grid's client coordinates.
    QPoint cellCentre(int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grid->Widget(), button, mods, cellCentre(col, row));
    }
    bool editorShown() const { return grid->InplaceEditor() && grid->InplaceEditor()->Visible(); }
};
