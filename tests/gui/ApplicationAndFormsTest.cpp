// Components, z-order, painting, file drop, modal results and the exception handler.
#include "GuiTestSupport.h"

#include "platform/gui/Application.h"
#include "platform/gui/ClassRegistry.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/StdCtrls.h"
#include "platform/win/MessageBoxScript.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Writes each notice it receives as a line of text into a log that belongs to the test, so the log
// has to outlive the watcher.
class Watcher : public TComponent {
public:
    // The base constructor has already given the watcher to its owner before listening starts, so
    // its own insertion is in none of the expected logs.
    Watcher(TComponent* owner, std::vector<std::string>* log) : TComponent(owner), log_(log) { ListenForInserts(); }

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        // The name is taken at the moment of the notice: a component not yet named is logged as
        // "insert " with nothing after the space.
        log_->push_back((op == opInsert ? "insert " : "remove ") + c->Name().toStdString());
    }

private:
    std::vector<std::string>* log_;
};

} // namespace

TEST(Component, OwnershipNamesAndRemovalNotices)
{
    std::vector<std::string> log;
    auto* owner = new TComponent(nullptr);
    new Watcher(owner, &log);
    // Created without an owner and named first, so that the insertion notice already carries
    // "Alpha". The next component gets its owner in the constructor, before it has a name, and is
    // logged with an empty one.
    auto* a = new TComponent(nullptr);
    a->SetName("Alpha");
    owner->InsertComponent(a);
    EXPECT_EQ(owner->FindComponent("alpha"), a);
    auto* b = new TComponent(owner);
    // Names are compared without regard to case, so "ALPHA" clashes with "Alpha"; "1x" fails
    // because it begins with a digit. Neither attempt keeps the component from taking a valid name
    // afterwards.
    EXPECT_THROW(b->SetName("ALPHA"), EComponentError);
    EXPECT_THROW(b->SetName("1x"), EComponentError);
    b->SetName("Beta");
    // Deleting an owned component also takes it out of its owner: of the watcher, Alpha and Beta,
    // two remain, and the lookup no longer finds the name.
    delete a;
    EXPECT_EQ(owner->FindComponent("Alpha"), nullptr);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"insert Alpha", "insert ", "remove Alpha"}));
    delete owner;  // frees the watcher and Beta (checked by the sanitizer run)
}

// A sibling hears of insertions only when it listens for them; removals reach every sibling.
TEST(Component, OnlyListenersHearOfInsertionsEveryoneOfRemovals)
{
    // Overrides the notification without asking for insertions, so its insert count has to stay 0
    // while removals still arrive.
    struct Counter : TComponent {
        explicit Counter(TComponent* owner) : TComponent(owner) {}
        int inserts = 0, removes = 0;
        void Notification(TComponent*, TOperation op) override { ++(op == opInsert ? inserts : removes); }
    };
    std::vector<std::string> log;
    TComponent owner(nullptr);
    // Inserted first, so the watcher, the three unnamed components and "Moved" all come after it:
    // five insertions it must not hear of.
    auto* quiet = new Counter(&owner);
    auto* watcher = new Watcher(&owner, &log);
    for (int i = 0; i < 3; ++i)
        new TComponent(&owner);
    auto* moved = new TComponent(nullptr);
    moved->SetName("Moved");
    owner.InsertComponent(moved);
    delete moved;
    EXPECT_EQ(quiet->inserts, 0);
    EXPECT_EQ(quiet->removes, 1) << "Moved";
    EXPECT_EQ(log, (std::vector<std::string>{"insert ", "insert ", "insert ", "insert Moved", "remove Moved"}));
    // Gives the watcher back to the test, which has to delete it itself. Neither this removal nor
    // the insertion after it may add to the five lines logged.
    owner.RemoveComponent(watcher);
    new TComponent(&owner);
    EXPECT_EQ(log.size(), 5u) << "a listener given up by its owner hears no more";
    delete watcher;
}

TEST(Controls, ZOrderKeepsWindowlessControlsBelowWindowedOnes)
{
    TForm form(nullptr);
    auto* p1 = new TPanel(&form);
    auto* s1 = new TShape(&form);
    auto* p2 = new TPanel(&form);
    // The shape gets its parent between the two panels, yet is expected first in the list, which
    // runs from back to front.
    for (TControl* c : std::initializer_list<TControl*>{p1, s1, p2})
        c->SetParent(&form);
    auto order = [&] {
        std::vector<TControl*> v;
        for (int i = 0; i < form.ControlCount(); ++i)
            v.push_back(form.Controls(i));
        return v;
    };
    EXPECT_EQ(order(), (std::vector<TControl*>{s1, p1, p2}));
    p1->BringToFront();
    EXPECT_EQ(order(), (std::vector<TControl*>{s1, p2, p1}));
    // The back of the windowed controls is still in front of the shape: p1 goes behind p2 but not
    // behind s1.
    p1->SendToBack();
    EXPECT_EQ(order(), (std::vector<TControl*>{s1, p1, p2}));
    // Qt stacks sibling widgets in the order of the children list, so the widgets have to be
    // reordered along with the form's own list.
    EXPECT_EQ(form.Widget()->children().indexOf(p1->Widget()) < form.Widget()->children().indexOf(p2->Widget()), true);
}

TEST(Controls, BackgroundIsErasedInColorAndDisabledControlsPaintUnchanged)
{
    ShownForm f;
    std::vector<std::string> log;
    auto* c = new LoggingControl(&f.form, &log, "C");
    c->SetParent(&f.form);
    c->SetBounds(10, 10, 40, 30);
    c->SetColor(clMoneyGreen);
    // Grabbing renders the widget through its paint handler, which is why the paint count is above
    // 0 afterwards. The pixel is in the control's own coordinates, the middle of its 40 by 30
    // area.
    const QImage enabled = c->Widget()->grab().toImage();
    EXPECT_EQ(enabled.pixelColor(20, 15), ToQColor(clMoneyGreen));
    EXPECT_GT(c->paints, 0);
    c->SetEnabled(false);
    // The images are compared pixel by pixel, so any greying of a disabled control would fail
    // here.
    EXPECT_EQ(c->Widget()->grab().toImage(), enabled);
    // Following the parent replaces the colour set above by the form's.
    c->SetParentColor(true);
    EXPECT_EQ(c->Color(), clBtnFace);
}

TEST(Controls, DroppedFilesArriveInOrderWithoutFolders)
{
    ShownForm f;
    std::vector<std::string> log;
    auto* c = new LoggingControl(&f.form, &log, "Drop");
    c->SetParent(&f.form);
    c->SetBounds(0, 0, 100, 100);
    QTemporaryDir dir;
    const QString b = dir.filePath("b 請求.lgd"), a = dir.filePath("a.lgd");
    // The files have to exist on disk, because the drop is expected to leave out paths that are
    // not files.
    for (const QString& p : {a, b}) {
        QFile file(p);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QMimeData mime;
    // The order is b, the folder, a path that does not exist, then a. Only b and a may arrive, and
    // in that order, which also shows that the list is not sorted by name.
    mime.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(dir.filePath("missing")), QUrl::fromLocalFile(a)});
    QDropEvent ignored(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->Widget(), &ignored);
    EXPECT_EQ(c->dropped.Count(), 0);  // not registered for drops yet
    c->DragAcceptFiles(true);
    // The events are sent by hand, so the acceptance that Qt would ask for before delivering a
    // drop is checked separately.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->Widget(), &drop);
    ASSERT_EQ(c->dropped.Count(), 2);
    EXPECT_EQ(c->dropped[0], b);
    EXPECT_EQ(c->dropped[1], a);
}

TEST(Forms, ShowModalReturnsTheModalResultAfterCloseQueryAndClose)
{
    TApplication app;
    TForm form(&app);
    std::vector<std::string> log;
    bool allow = false;
    form.OnShow = [&](TObject*) { log.push_back("show"); };
    // The first answer is no, because canClose is taken from allow before allow turns true. The
    // mrOk that led here is thus refused, the queued mrCancel brings the second query, and that
    // one is granted. ShowModal returns the result of the granted attempt, mrCancel, not the first
    // one.
    form.OnCloseQuery = [&](TObject*, bool& canClose) {
        log.push_back("query");
        canClose = allow;
        if (!allow)  // refused once; the next answer comes only after the refusal
            QTimer::singleShot(0, [&] { form.SetModalResult(mrCancel); });
        allow = true;
    };
    form.OnClose = [&](TObject*, TCloseAction&) { log.push_back("close"); };
    // Has to be queued before ShowModal, which returns only when the form is done; the timer fires
    // once its event loop runs.
    QTimer::singleShot(0, [&] { form.SetModalResult(mrOk); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.Visible());
    // OnClose runs once, after the query that allowed closing; the refused attempt does not reach
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"show", "query", "query", "close"}));
    // From here on allow is true, so each showing ends at its first query.
    QTimer::singleShot(0, [&] { form.Close(); });  // closing a modal form answers Cancel
    EXPECT_EQ(form.ShowModal(), mrCancel);
    // The same form shown again has to return the new result, not the mrCancel left from the
    // showing before.
    QTimer::singleShot(0, [&] { form.SetModalResult(mrOk); });
    EXPECT_EQ(form.ShowModal(), mrOk);
}

TEST(Application, AnExceptionInAHandlerIsShownAndTheProgramGoesOn)
{
    TApplication app;
    app.SetTitle("Ledgrin");
    ShownForm f;
    std::vector<std::string> log;
    auto* c = new LoggingControl(&f.form, &log, "C");
    c->SetParent(&f.form);
    c->SetBounds(0, 0, 50, 50);
    int clicks = 0;
    // Only the first click throws. The second one shows that the control still receives clicks
    // after the error was reported.
    c->OnClick = [&](TObject*) {
        if (++clicks == 1)
            throw EConvertError("'x' is not a valid number");
    };
    TMessageBoxScript boxes;
    QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The box shows the message with a full stop added, which the thrown text does not have.
    EXPECT_EQ(boxes.Boxes()[0].Text, u"'x' is not a valid number.");
    EXPECT_EQ(boxes.Boxes()[0].Caption, u"Ledgrin");
    EXPECT_EQ(boxes.Boxes()[0].Type, UINT(MB_OK | MB_ICONERROR));
    QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
    QString caught;
    // The handler is given an Exception even though a std::runtime_error is thrown next, so a
    // standard exception has to arrive converted, its what() text as the message. No full stop is
    // added here.
    app.OnException = [&](TObject*, Exception* e) { caught = e->Message; };
    c->OnClick = [](TObject*) { throw std::runtime_error("boom"); };
    QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(caught, u"boom");
}

TEST(FormReader, ErrorsNameTheFileAndLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"object F: TForm\n  object P: TNoSuchPanel\n  end\nend\n", "f.form:2: unknown class TNoSuchPanel"},
        {"object F: TForm\n  Caption = 'x'\n  Colour = clRed\nend\n", "f.form:3: unknown property Colour of TForm"},
        {"object F: TForm\n  object P: TPanel\n    Font.Nme = 'x'\n  end\nend\n", "f.form:3: unknown property Font.Nme of TFont"},
        {"object F: TForm\n  OnShow = FormShow\nend\n", "f.form:2: unknown handler FormShow"},
        {"object F: TForm\n  OnCloseQuery = Clicked\nend\n", "f.form:2: handler Clicked does not fit the event OnCloseQuery"},
        {"object F: TForm\n  Position = poNowhere\nend\n", "f.form:2: \"poNowhere\" is not a value of this property"},
        {"object F: TForm\n  Caption = 'open\nend\n", "f.form:2: the string is not closed"},
        {"object F: TForm\n  Left = 1\n", "f.form:3: \"end\" of F is missing"},
        {"object F: TForm\n  object I: TImage\n    Picture.Data = {0A\n      \xC3\xA9" "F}\n  end\nend\n", "f.form:4: binary data holds \"\xC3\xA9\""},
        {"object F: TForm\n  object A: TPanel\n  end\n  object a: TPanel\n  end\nend\n", "f.form:4: A component named a already exists"},
    };
    // Registers one handler that takes only the sender. OnCloseQuery also passes a bool reference,
    // so "Clicked" is found but does not fit, while "FormShow" is not found at all.
    struct Handlers : TForm {
        explicit Handlers(TComponent* owner) : TForm(owner) { RegisterHandler("Clicked", &Handlers::Clicked); }
        void Clicked(TObject*) {}
    };
    for (const Case& c : cases) {
        // A new form for each case, so that components built before one error cannot clash with
        // the next text.
        Handlers form(nullptr);
        try {
            ReadFormText(&form, QString::fromUtf8(c.text), "f.form");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const EFormError& e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(c.message));
        }
    }
    TForm form(nullptr);
    EXPECT_THROW(form.LoadDescription("NoSuchForm"), EFormError);
}

TEST(FormReader, ClassesLeftForLaterAreBuiltAtTheFirstLookupThatMissesThem)
{
    // Static, so that the registered function can count its runs without capturing anything.
    static int runs = 0;
    ClassRegistry::RegisterOnDemand([] {
        ++runs;
        ClassRegistry::Register("TLaterPanel", "TPanel", [](TComponent* owner) -> TComponent* { return new TPanel(owner); });
    });
    {
        // The root of the form's own class, and children of known classes, need none of them.
        TForm form(nullptr);
        // TOwnForm is registered nowhere; looking it up would miss, run the function above and
        // make the count 1.
        ReadFormText(&form, QStringLiteral("object F: TOwnForm\n  Caption = 'x'\n  object P: TPanel\n  end\nend\n"), "f.form");
        EXPECT_EQ(form.Caption(), "x");
        EXPECT_EQ(runs, 0);
    }
    TForm form(nullptr);
    // The first lookup of TLaterPanel misses, which runs the function; the class is then found and
    // the panel is built.
    ReadFormText(&form, QStringLiteral("object F: TForm\n  object L: TLaterPanel\n    Caption = 'y'\n  end\nend\n"), "f.form");
    EXPECT_EQ(runs, 1);
    ASSERT_NE(dynamic_cast<TPanel*>(form.FindComponent("L")), nullptr);
    // A class that is still unknown gives null rather than an exception, and the miss does not run
    // the function a second time.
    EXPECT_EQ(ClassRegistry::Find("TNoSuchPanel"), nullptr);
    EXPECT_TRUE(ClassRegistry::Names().contains("TLaterPanel"));
    EXPECT_EQ(runs, 1) << "built once";
}

TEST(FormReader, AutoSizedControlsTakeTheirSizeOnceLoaded)
{
    // In "Fixed" the width comes before AutoSize = False, so a label that took its own size as
    // soon as a property was read would already have lost the 300.
    const char* text =
        "object F: TForm\n"
        "  object L: TLabel\n"
        "    Left = 100\n"
        "    Width = 300\n"
        "    Height = 60\n"
        "    Alignment = taRightJustify\n"
        "    Caption = 'Amount due'\n"
        "  end\n"
        "  object Fixed: TLabel\n"
        "    Width = 300\n"
        "    AutoSize = False\n"
        "    Caption = 'Amount due'\n"
        "  end\n"
        "  object E: TEdit\n"
        "    Height = 60\n"
        "  end\n"
        "end\n";
    TForm form(nullptr);
    ReadFormText(&form, QString::fromUtf8(text), "a.form");
    // Reference controls, neither read from a form text nor given a parent: the controls in the
    // form have to end up at the sizes these take by themselves.
    TLabel measured(nullptr);
    measured.SetCaption("Amount due");
    TEdit plain(nullptr);
    auto* label = dynamic_cast<TLabel*>(form.FindComponent("L"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Width(), measured.Width());
    EXPECT_EQ(label->Height(), measured.Height());
    // Left 100 plus the stored width of 300 puts the right edge at 400. Were the caption 60 wide,
    // Left would have to become 340.
    EXPECT_EQ(label->Left() + label->Width(), 400);  // right-aligned: the right edge stays
    EXPECT_EQ(dynamic_cast<TLabel*>(form.FindComponent("Fixed"))->Width(), 300);
    EXPECT_EQ(dynamic_cast<TEdit*>(form.FindComponent("E"))->Height(), plain.Height());
}

TEST(FormReader, ValuesOfEveryKind)
{
    // A doubled quote inside a string stands for one quote, #35531 is a character by its decimal
    // code, and + carries the string on to the next line. Colours may be decimal or hexadecimal,
    // with red in the lowest byte, so $0000FF is clRed.
    const char* text =
        "object F: TForm\n"
        "  Caption = 'It''s '#35531#27714 +\n"
        "    ' '#26360\n"
        "  Color = 16777215\n"
        "  Tag = -3\n"
        "  object S: TShape\n"
        "    Pen.Style = psDot\n"
        "    Brush.Color = $0000FF\n"
        "    Cursor = crSizeNWSE\n"
        "  end\n"
        "  object I: TImage\n"
        "    Picture.Data = {\n"
        "      07544269746D6170 00000000}\n"
        "  end\n"
        "end\n";
    TForm form(nullptr);
    ReadFormText(&form, QString::fromUtf8(text), "v.form");
    EXPECT_EQ(form.Caption(), u"It's 請求 書");
    EXPECT_EQ(form.Color(), clWhite);
    EXPECT_EQ(form.Tag(), -3);
    auto* s = dynamic_cast<TShape*>(form.FindComponent("S"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Pen()->Style(), psDot);
    EXPECT_EQ(s->Brush()->Color(), clRed);
    EXPECT_EQ(s->Cursor(), crSizeNWSE);
    auto* i = dynamic_cast<TImage*>(form.FindComponent("I"));
    EXPECT_EQ(i->Picture()->Width(), 0);  // an empty stored bitmap
    // Parsing alone needs no registered class, so TThing is accepted. The second item is empty but
    // still counts, list entries are separated by blanks, and set members by commas.
    const FormObject parsed = ParseFormText("object X: TThing\n  Items = <\n    item\n      W = 1.5\n    end\n    item\n    end>\n  L = ('a' 'b')\n  Set = [a, b]\nend\n", "p.form");
    ASSERT_EQ(parsed.properties.size(), 3u);
    EXPECT_EQ(parsed.properties[0].value.items.size(), 2u);
    EXPECT_DOUBLE_EQ(double(parsed.properties[0].value.items[0][0].value.real), 1.5);
    EXPECT_EQ(parsed.properties[1].value.list.size(), 2u);
    EXPECT_EQ(parsed.properties[2].value.set, (QStringList{"a", "b"}));
}
