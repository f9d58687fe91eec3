/*
 * Checks the expression evaluator, its built-in functions, the function registry and the named
 * environments. Most cases go through calc, which evaluates one text with a new evaluator, and
 * show, which puts the kind and value of the result into words, so that int 8 and float 8 do not
 * pass for each other. Aggregates need an evaluator that is kept: it is prepared once, DoAggregate
 * is called for each record after that record is made current, and Value is read at the end. An
 * environment likewise has to be prepared before its entries can be evaluated.
 */
#include "report/expr/QREnvironment.h"
#include "report/expr/QRFunctionLibrary.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace {

// What an expression gives, in one comparable form: "int 7", "float 1.5", "string abc",
// "bool true", "error <message>".
std::string show(const TQREvResult& r)
{
    // Kind says which field holds the value, so only that field is read; resError falls to the
    // default and shows its message from StringVal.
    switch (r.Kind) {
    case resInt:
        return "int " + std::to_string(r.intResult);
    case resDouble:
        return "float " + QRFloatToText(r.dblResult).toStdString();
    case resString:
        return "string " + r.StringVal.toStdString();
    case resBool:
        return r.booResult ? "bool true" : "bool false";
    default:
        return "error " + r.StringVal.toStdString();
    }
}

std::string calc(const QString& expr, TQREvEnvironment* env = nullptr, TQRDataSetList* sets = nullptr)
{
    // A new evaluator each time keeps totals and prepared state from one case out of the next. A
    // null env is passed on as it is, while a null sets leaves the evaluator without a list.
    TQREvaluator ev;
    ev.SetEnvironment(env);
    if (sets)
        ev.SetDataSets(sets);
    return show(ev.Calculate(expr));
}

struct Case {
    const char* expr;
    const char* result;
};

} // namespace

TEST(Expression, GrammarAndOperators)
{
    // Operators of one level go from left to right: 10 - 3 - 2 is 5. Division gives a float even
    // when it leaves no remainder, so 12 / 3 * 2 is float 8. Integers are 32 bits wide and wrap:
    // 2147483647 + 1 becomes -2147483648 and 65536 * 65536 becomes 0, while a literal too large
    // for that, 2147483648, is read as a float. On integers AND and OR work on bits: 5 and 3 is 1,
    // 5 or 3 is 7. Comparisons joined by AND need brackets around them.
    const Case cases[] = {
        {"", "string  "},
        {"1 + 2 * 3", "int 7"},
        {"10 - 3 - 2", "int 5"},
        {"10 - 3 + 2", "int 9"},
        {"12 / 3 * 2", "float 8"},
        {"8 / 2 / 2", "float 2"},
        {"3 / 2", "float 1.5"},
        {"7 / 0", "error Cannot divide by 0"},
        {"7.0 / 0.0", "error Cannot divide by 0"},
        {"(1 = 1) and (2 = 2)", "bool true"},
        {"1 = 1 and 2 = 2", "error Illegal character in numeric contant \"2 = 2\""},
        {"5 and 3", "int 1"},
        {"5 or 3", "int 7"},
        {"1.5 or 2", "error Operator OR is not compatible with numeric expressions"},
        {"1 or TRUE", "error Operator OR is not compatible with string expressions"},
        {"'ab' + 'c'", "string abc"},
        {"'ab' - 'c'", "error Cannot subtract string expressions"},
        {"TRUE + FALSE", "error Cannot add boolean expressions"},
        {"TRUE < FALSE", "error Operator < is not compatible with boolean expressions"},
        {"TRUE <> FALSE", "bool true"},
        {"'2' + 3", "string 23"},
        {"1 + 'A'", "string 1A"},
        {"TRUE = 'True'", "bool true"},
        {"'B' > 'a'", "bool false"},
        {"2 <= 2.5", "bool true"},
        {"1 + 0.5", "float 1.5"},
        {"not (1 = 2)", "bool true"},
        {"NOT(1 = 1)", "bool false"},
        {"not 5", "error Invalid use of NOT"},
        {"'abc", "error Missing '"},
        {"(1 + 2", "error Missing )"},
        {"[Name", "error Missing ]"},
        {".5", "error Error in expression : .5"},
        {"12x", "error Illegal character in numeric contant \"12x\""},
        {"1e3", "float 1000"},
        {"1e-3", "error Illegal character in numeric contant \"1e\""},
        {"2147483647 + 1", "int -2147483648"},
        {"65536 * 65536", "int 0"},
        {"2147483648", "float 2147483648"},
        {"'it''s'", "string it''s"},
        {"2 * -3", "error Error in expression : "},
        {"2 * (-3)", "int -6"},
        {"-2 --3", "int 1"},
        {"-2 - -3", "error Error in expression : "},
        {"10 -2", "int 8"},
        {"UNKNOWNFN(1)", "error Unknown function : UNKNOWNFN"},
        {"Foo", "error Unknown function : FOO"},
        {"[Foo]", "error Unknown function : Foo"},
        {"COPY ('abc', 1, 2)", "error Unknown function : COPY "},
        {"()", "error Error in expression : "},
        {"IF(1,,2)", "error Wrong arguments for IF"},
        {"COPY('a', 1,", "error Unknown function : "},
        {"1.5.2", "error Illegal character in numeric contant \"1.5.2\""},
    };
    // Blanks and signs matter in the table above: COPY followed by a blank is looked up with the
    // blank in its name, and -2 --3 gives 1 where -2 - -3 is an error. A negative right operand
    // can be put in brackets, as in 2 * (-3). The empty expression gives a string of one blank.
    for (const Case& c : cases)
        EXPECT_EQ(calc(QString::fromUtf8(c.expr)), c.result) << c.expr;
}

TEST(Expression, Functions)
{
    // DIV rounds a fractional operand first, halves to the even neighbour, then cuts towards zero:
    // 7.5 and 2 give 8 / 2 = 4, 6.5 and 2 give 6 / 2 = 3, and -7 and 2 give -3. COPY counts UTF-16
    // units from 1 and treats a lower start as 1. In 'a😀b' the emoji fills units 2 and 3, so two
    // units from 2 return it whole, and a piece that would cut it in half comes back empty.
    const Case cases[] = {
        {"IF(1, 2, 3)", "error Wrong arguments for IF"},
        {"IF(TRUE, 'a', 1/0)", "string a"},
        {"IF(2 > 3, 'a', 4)", "int 4"},
        {"STR(3.0)", "string 3"},
        {"STR(0.1 + 0.2)", "string 0.3"},
        {"STR(TRUE)", "string True"},
        {"STR('x')", "error Conversion error"},
        {"UPPER('abcß')", "string ABCß"},
        {"UPPER(5)", "error "},
        {"UPPER(1/0)", "error Cannot divide by 0"},
        {"UPPER()", "error Missing argument for UPPER"},
        {"UPPER('a','b')", "error Missing argument for UPPER"},
        {"LOWER('ÀB')", "string àb"},
        {"PRETTY('hELLO wORLD')", "string Hello world"},
        {"PRETTY('')", "string "},
        {"COPY('abcdef', 0, 2)", "string ab"},
        {"COPY('abc', 2, 10)", "string bc"},
        {"COPY('abc', 5, 1)", "string "},
        {"COPY('abc',-3, 2)", "string ab"},
        {"COPY('abc', -3, 2)", "error "},
        {"COPY('abc', 1.0, 2)", "error "},
        {"COPY('a😀b', 3, 1)", "string "},
        {"COPY('a😀b', 2, 1)", "string "},
        {"COPY('a😀b', 2, 2)", "string 😀"},
        {"COPY([Last,First], 1, 3)", "error "},
        {"INT(-2.7)", "int -2"},
        {"INT(7)", "int 7"},
        {"INT('x')", "error Wrong arguments for INT"},
        {"INT(1e12)", "error Wrong arguments for INT"},
        {"FRAC(5)", "float 0"},
        {"FRAC(-2.5)", "float -0.5"},
        {"FRAC('x')", "error "},
        {"SQRT(-4)", "error Invalid argument to SQRT function"},
        {"SQRT(9)", "float 3"},
        {"DIV(7, 2)", "int 3"},
        {"DIV(-7, 2)", "int -3"},
        {"DIV(7.5, 2)", "int 4"},
        {"DIV(6.5, 2)", "int 3"},
        {"DIV(1, 0)", "error Division by Zero"},
        {"DIV(1)", "error Wrong arguments for DIV"},
        {"DIV(0-2147483647-1, 0-1)", "int -2147483648"},
        {"TYPEOF(1/2)", "string FLOAT"},
        {"TYPEOF(1/0)", "string ERROR"},
        {"TYPEOF(TRUE)", "string BOOLEAN"},
        {"TYPEOF()", "error Wrong arguments for TypeOf"},
        {"FORMATNUMERIC('#,##0.00', 1234.5)", "string 1,234.50"},
        {"FORMATNUMERIC('0.0', 2)", "string 2.0"},
        {"FORMATNUMERIC('#,##0',-1234567)", "string -1,234,567"},
        {"FORMATNUMERIC('0.00;(0.00);zero',-1.5)", "string (1.50)"},
        {"FORMATNUMERIC('0.00;(0.00);''zero''', 0)", "string zero"},
        {"FORMATNUMERIC('#.##', 0.5)", "string .5"},
        {"FORMATNUMERIC('000', 7)", "string 007"},
        {"FORMATNUMERIC('0.00E+00', 12345)", "string 1.23E+04"},
        {"FORMATNUMERIC('', 2.5)", "string 2.5"},
        {"FORMATNUMERIC(1, 2)", "error "},
        {"FORMATNUMERIC('0;0;0;0', 2)", "error Invalid format or value specified"},
        {"TRUE(1)", "error Too many arguments"},
        {"FALSE", "bool false"},
        {"COUNT(1)", "error COUNT - Too many arguments"},
        {"true", "bool true"},
    };
    // IF lets an error in the branch not taken pass unnoticed, so 1/0 does not matter when the
    // condition is true, but TYPEOF names an error as ERROR instead of handing it on. A
    // FORMATNUMERIC picture has up to three sections, for positive, negative and zero: -1.5 with
    // 0.00;(0.00);zero takes the second and gives (1.50), its sign dropped. A fourth section is an
    // error, and an empty picture gives the plain number.
    for (const Case& c : cases)
        EXPECT_EQ(calc(QString::fromUtf8(c.expr)), c.result) << c.expr;
}

TEST(Expression, TimeAndDateUseTheFixedFormats)
{
    const QString date = QString::fromStdString(calc(QStringLiteral("DATE")).substr(7));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$")).match(date).hasMatch()) << date.toStdString();
    const QString time = QString::fromStdString(calc(QStringLiteral("TIME")).substr(7));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}$")).match(time).hasMatch()) << time.toStdString();
    EXPECT_EQ(calc(QStringLiteral("DATE(1)")), "error ");
}

TEST(Expression, AccessorsAndPreparation)
{
    TQREvaluator ev;
    // This shows that an unprepared evaluator throws, so the try block below only has to look at
    // the message.
    EXPECT_THROW(ev.Value(), Exception);
    try {
        ev.Value();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Evaluator not prepared"));
    }
    // Prepare accepts an expression that will fail; the error appears as an exception only when a
    // typed accessor asks for the value.
    ev.Prepare(QStringLiteral("1/0"));
    try {
        ev.AsString();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Error in expression : Cannot divide by 0"));
    }
    // AsInteger rounds halves to the even neighbour: 2.5 gives 2, and 3.5 below gives 4.
    ev.Prepare(QStringLiteral("2.5"));
    EXPECT_EQ(ev.AsInteger(), 2);
    ev.Prepare(QStringLiteral("3.5"));
    EXPECT_EQ(ev.AsInteger(), 4);
    EXPECT_DOUBLE_EQ(ev.AsFloat(), 3.5);
    EXPECT_EQ(ev.AsVariant(), QVariant(3.5));
    ev.Prepare(QStringLiteral("'false'"));
    EXPECT_FALSE(ev.AsBoolean());
    EXPECT_THROW(ev.AsInteger(), Exception);
    ev.Prepare(QStringLiteral("'yes'"));
    try {
        ev.AsBoolean();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Not a boolean value"));
    }
    ev.UnPrepare();
    EXPECT_FALSE(ev.Prepared());
}

TEST(Expression, Aggregates)
{
    TQRMemDataSet data(QStringLiteral("Items"));
    data.AddField(QStringLiteral("X"), fcInteger);
    data.AddField(QStringLiteral("B"), fcBoolean);
    data.AddField(QStringLiteral("S"), fcWideString);
    data.AppendRecord({1, true, QStringLiteral("b")});
    data.AppendRecord({2, false, QStringLiteral("c")});
    data.AppendRecord({3, true, QStringLiteral("a")});
    TQRDataSetList sets{&data};

    // X holds 1, 2 and 3: SUM(X / 2) is 0.5 + 1 + 1.5 = 3 as a float, and SUM(X) / COUNT is 6 / 3.
    // For Booleans false ranks below true.
    const Case cases[] = {
        {"SUM(X)", "int 6"},       {"AVERAGE(X)", "float 2"}, {"MAX(X)", "int 3"},
        {"MIN(X)", "int 1"},       {"MIN(B)", "bool false"},  {"MAX(B)", "bool true"},
        {"MAX(S)", "string c"},    {"MIN(S)", "string a"},    {"COUNT", "int 3"},
        {"SUM(X / 2)", "float 3"}, {"SUM(X) + 1", "int 7"},   {"SUM(S)", "error "},
        {"SUM(X) / COUNT", "float 2"},
    };
    for (const Case& c : cases) {
        TQREvaluator ev;
        ev.SetDataSets(&sets);
        ev.Prepare(QString::fromUtf8(c.expr));
        EXPECT_TRUE(ev.IsAggreg()) << c.expr;
        // Before the first record SUM and COUNT both give 0, so SUM(X) / COUNT would divide by 0;
        // it and AVERAGE are left out of this check. SUM(X) + 1 gives 1 then, the others 0.
        if (QByteArray(c.expr) != "AVERAGE(X)" && QByteArray(c.expr) != "SUM(X) / COUNT") {
            EXPECT_EQ(show(ev.Value()), QByteArray(c.expr).startsWith("SUM(X) +") ? "int 1" : "int 0") << c.expr;
        }
        for (int i = 0; i < data.RecordCount(); ++i) {
            // The record is made current first, because DoAggregate takes the field values of the
            // current record.
            data.SetRecNo(i);
            ev.DoAggregate();
        }
        EXPECT_EQ(show(ev.Value()), c.result) << c.expr;
        EXPECT_EQ(show(ev.Value()), c.result) << "a plain evaluation adds nothing: " << c.expr;
    }

    // A sum starting with a number ignores Booleans and errors, and is spoilt by text.
    TQREvaluator sum;
    sum.Prepare(QStringLiteral("SUM(1)"));
    sum.DoAggregate();
    sum.DoAggregate();
    EXPECT_EQ(show(sum.Value()), "int 2");
    sum.Reset();
    EXPECT_EQ(show(sum.Value()), "int 0");
    EXPECT_FALSE(TQREvaluator().Prepared());

    TQREvaluator avg;
    avg.Prepare(QStringLiteral("AVERAGE(1)"));
    EXPECT_EQ(show(avg.Value()), "int 0");
    avg.Reset();
    EXPECT_EQ(show(avg.Value()), "float 0");

    // Kinds that change from record to record never reinterpret one another.
    TQRMemDataSet mixed(QStringLiteral("M"));
    mixed.AddField(QStringLiteral("V"), fcWideString);
    TQRDataSetList mixedSets{&mixed};
    TQREvaluator mixedSum;
    mixedSum.SetDataSets(&mixedSets);
    // V picks the kind of the value: i gives int 2, f gives 0.5, b gives TRUE and other text gives
    // 'x'. The first three records make 2 + 0.5 = 2.5 with the Boolean passed over, and the
    // fourth, a string, turns the total into an error.
    mixedSum.Prepare(QStringLiteral("SUM(IF(V = 'i', 2, IF(V = 'f', 0.5, IF(V = 'b', TRUE, 'x'))))"));
    mixed.AppendRecord({QStringLiteral("i")});
    mixed.AppendRecord({QStringLiteral("f")});
    mixed.AppendRecord({QStringLiteral("b")});
    for (int i = 0; i < 3; ++i) {
        mixed.SetRecNo(i);
        mixedSum.DoAggregate();
    }
    EXPECT_EQ(show(mixedSum.Value()), "float 2.5");
    mixed.AppendRecord({QStringLiteral("s")});
    mixed.SetRecNo(3);
    mixedSum.DoAggregate();
    EXPECT_EQ(show(mixedSum.Value()), "error ");

    TQREvaluator count;
    count.Prepare(QStringLiteral("COUNT"));
    count.DoAggregate();
    count.DoAggregate();
    count.DoAggregate();
    EXPECT_EQ(show(count.Value()), "int 3");

    // Separate compilations keep separate totals.
    TQREvaluator a, b;
    a.Prepare(QStringLiteral("SUM(5)"));
    b.Prepare(QStringLiteral("SUM(5)"));
    a.DoAggregate();
    EXPECT_EQ(show(a.Value()), "int 5");
    EXPECT_EQ(show(b.Value()), "int 0");
    a.Prepare(QStringLiteral("SUM(5)"));
    EXPECT_EQ(show(a.Value()), "int 0");
}

TEST(Expression, DataFields)
{
    TQRMemDataSet customers(QStringLiteral("Customers"));
    customers.AddField(QStringLiteral("Name"), fcString);
    // A name holding an operator or a comma, such as Ship-To or Last,First, is written in square
    // brackets in the cases below so that it is read as one field.
    customers.AddField(QStringLiteral("Ship-To"), fcInteger);
    customers.AddField(QStringLiteral("Last,First"), fcWideString);
    customers.AddField(QStringLiteral("Price"), fcCurrency);
    customers.AddField(QStringLiteral("Paid"), fcBoolean);
    customers.AddField(QStringLiteral("Note"), fcMemo);
    customers.AddField(QStringLiteral("Big"), fcLargeint);
    // 4294967297 is 2^32 + 1; the evaluator keeps the low 32 bits, so Big reads as int 1.
    customers.AppendRecord({QByteArray("\x8a\x94\x8e\xae\x89\xef\x8e\xd0"), 10, QStringLiteral("Doe"), 1.25, true,
                            QStringLiteral("memo"), 4294967297LL});
    TQRMemDataSet orders(QStringLiteral("Orders"));
    orders.AddField(QStringLiteral("Name"), fcWideString);
    orders.AppendRecord({QStringLiteral("order")});
    // The order decides unqualified names: Name is found in orders first, while Price, absent
    // there, is found in customers. A qualified Orders.Price looks in that one data set and fails.
    TQRDataSetList sets{&orders, &customers};

    const Case cases[] = {
        {"[Ship-To] - 1", "int 9"},
        {"5 - [Ship-To] + 1", "int -4"},
        {"COPY([Last,First], 1, 2)", "string Do"},
        {"customers.name", "string 株式会社"},
        {"Name", "string order"},
        {"Orders.Price", "error Unknown function : ORDERS.PRICE"},
        {"Price * 2", "float 2.5"},
        {"Paid", "bool true"},
        {"[Note]", "error Field Note is of unknown type"},
        {"Note", "error Invalid use of NOT"},
        {"Big", "int 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calc(QString::fromUtf8(c.expr), nullptr, &sets), c.result) << c.expr;

    // Fields that a data set makes afresh on opening are found again by their index.
    customers.SetDefaultFields(true);
    TQREvaluator ev;
    ev.SetDataSets(&sets);
    ev.Prepare(QStringLiteral("[Ship-To] * 2"));
    // Run after Prepare, so the compiled expression meets new field objects and still has to give
    // 10 * 2.
    customers.RecreateFields();
    EXPECT_EQ(show(ev.Value()), "int 20");
}

TEST(Expression, NumberTextIgnoresTheLocale)
{
    const char* saved = std::setlocale(LC_ALL, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer that saved points
    // to.
    const std::string restore = saved ? saved : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Makes sure that the C library now uses a decimal comma; otherwise the checks below would
    // pass without proving anything.
    ASSERT_EQ(std::strcmp(std::localeconv()->decimal_point, ","), 0);
    EXPECT_EQ(calc(QStringLiteral("1.5 + 1")), "float 2.5");
    EXPECT_EQ(calc(QStringLiteral("STR(3 / 2)")), "string 1.5");
    EXPECT_EQ(calc(QStringLiteral("FORMATNUMERIC('#,##0.00', 1234.5)")), "string 1,234.50");
    EXPECT_EQ(calc(QStringLiteral("0.5 + 'x'")), "string 0.5x");
    std::setlocale(LC_ALL, restore.c_str());
}

TEST(Expression, LibraryRegistry)
{
    TQRFunctionLibrary* lib = QRFunctionLibrary();
    const char* names[] = {"IF", "STR", "UPPER", "LOWER", "PRETTY", "TIME", "DATE", "COPY", "SUM", "COUNT", "MAX",
                           "MIN", "AVERAGE", "TRUE", "FALSE", "INT", "FRAC", "SQRT", "DIV", "TYPEOF", "FORMATNUMERIC"};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(lib->GetEntry(i)->Name, QString::fromUtf8(names[i]));
    EXPECT_EQ(lib->GetEntry(18)->Description, QStringLiteral("DIV(<X>, <Y>) | Integer division of <X> by <Y>"));
    EXPECT_EQ(lib->GetEntry(7)->Data, QStringLiteral("7SNN"));
    EXPECT_EQ(lib->GetEntry(-1), nullptr);
    EXPECT_EQ(lib->GetEntry(lib->EntryList().Count()), nullptr);

    // A later registration of a name already present is never found.
    struct Seven : TQREvElementFunction {
        void Calculate(TQREvResult& r) override { r = QRIntResult(7); }
    };
    // Registration goes into the process-wide library and is not undone by this test. The second
    // SEVEN would give false, so the result 8 = 7 + 1 shows that the first one answers.
    RegisterQRFunction(QRCreateElement<Seven>, QStringLiteral("SEVEN"), QStringLiteral("SEVEN|seven"),
                       QStringLiteral("test"), QStringLiteral("7"));
    RegisterQRFunction(QRCreateElement<TQREvFalse>, QStringLiteral("SEVEN"), QStringLiteral("SEVEN|not seven"),
                       QStringLiteral("test"), QStringLiteral("7"));
    EXPECT_EQ(calc(QStringLiteral("seven() + 1")), "int 8");
    // An unknown name gives an element that carries the error, not null, and the caller has to
    // delete it, hence the unique_ptr.
    std::unique_ptr<TQREvElement> unknown(lib->GetFunction(QStringLiteral("NOPE")));
    auto* err = dynamic_cast<TQREvElementError*>(unknown.get());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->ErrorMessage(), QStringLiteral("Unknown function : NOPE"));
}

TEST(Expression, Environment)
{
    TQREvEnvironment env;
    env.AddFunction(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
    env.AddFunction(QStringLiteral("COLUMNNUMBER"), QStringLiteral("0"));
    env.AddFunction(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
    // The same name in another case is a duplicate: it is dropped, the count stays 3 and the
    // expression stays 0.
    env.AddFunction(QStringLiteral("pagenumber"), QStringLiteral("5"));
    EXPECT_EQ(env.Count(), 3);
    EXPECT_EQ(env.Entry(QStringLiteral("PageNumber"))->Expression(), QStringLiteral("0"));

    // Constants are fetched once and overwritten as the run goes on.
    env.Prepare();
    // GetConstant returns an element that stays with the environment and is not deleted here. It
    // gives null once the environment is unprepared, so constants are fetched after Prepare.
    TQREvElement* page = env.GetConstant(QStringLiteral("PAGENUMBER"));
    TQREvElement* title = env.GetConstant(QStringLiteral("REPORTTITLE"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(title, nullptr);
    env.SetIntegerConstant(page, 3);
    env.SetStringConstant(title, QStringLiteral("請求書"));
    // A string offered to an integer constant has no effect, so the 3 set above stays and
    // PAGENUMBER + 1 is 4.
    env.SetStringConstant(page, QStringLiteral("ignored"));
    EXPECT_EQ(calc(QStringLiteral("PAGENUMBER + 1"), &env), "int 4");
    EXPECT_EQ(calc(QStringLiteral("ReportTitle + '!'"), &env), "string 請求書!");
    env.UpdateConstant(QStringLiteral("COLUMNNUMBER"), QRFloatResult(1.5));
    EXPECT_EQ(calc(QStringLiteral("[ColumnNumber]"), &env), "float 1.5");

    // A constant that is not a single literal is left alone.
    env.AddFunction(QStringLiteral("TWO"), QStringLiteral("1 + 1"));
    env.SetIntegerConstant(env.GetConstant(QStringLiteral("TWO")), 9);
    EXPECT_EQ(calc(QStringLiteral("TWO"), &env), "int 2");

    // Absent names.
    std::unique_ptr<TQREvElement> none(env.Element(QStringLiteral("NOSUCH")));
    ASSERT_NE(dynamic_cast<TQREvElementError*>(none.get()), nullptr);
    EXPECT_EQ(static_cast<TQREvElementError*>(none.get())->ErrorMessage(), QStringLiteral("Unknown function : NOSUCH"));
    EXPECT_EQ(env.GetConstant(QStringLiteral("NOSUCH")), nullptr);
    EXPECT_EQ(env.Value(QStringLiteral("NOSUCH")).Kind, resError);

    // Entries that refer to each other in a circle.
    env.AddFunction(QStringLiteral("A"), QStringLiteral("B + 1"));
    // A was compiled when it was added, before B was known, so it reports B as unknown. After
    // Unprepare and Prepare both names are there and the circle itself is reported.
    env.AddFunction(QStringLiteral("B"), QStringLiteral("A + 1"));
    EXPECT_EQ(calc(QStringLiteral("A"), &env), "error Unknown function : B");
    env.Unprepare();
    env.Prepare();
    EXPECT_EQ(calc(QStringLiteral("A"), &env), "error Recursive calls not allowed");
    EXPECT_EQ(show(env.Value(QStringLiteral("b"))), "error Recursive calls not allowed");
    env.Unprepare();
    EXPECT_FALSE(env.Prepared());
    EXPECT_EQ(env.GetConstant(QStringLiteral("PAGENUMBER")), nullptr);

    env.DeleteFunction(QStringLiteral("a"));
    env.DeleteFunction(QStringLiteral("nosuch"));
    EXPECT_EQ(env.IndexOf(QStringLiteral("A")), -1);
}

TEST(Expression, EnvironmentStoredForm)
{
    TQREvEnvironment env;
    env.AddFunction(QStringLiteral("X"), QStringLiteral("1 + 2"));
    env.AddFunction(QStringLiteral("Y"), QStringLiteral("'a'"));
    TStringList names, data;
    for (int i = 0; i < env.Count(); ++i)
        names.Add(env[i]);
    // Names and expressions are stored as two lists that match by position, which is why the names
    // are added to back before ReadData runs.
    env.WriteData(data);
    EXPECT_EQ(names.Text(), QStringLiteral("X\r\nY\r\n"));
    EXPECT_EQ(data.Text(), QStringLiteral("1 + 2\r\n'a'\r\n"));

    TQREvEnvironment back;
    for (int i = 0; i < names.Count(); ++i)
        back.Add(names[i]);
    back.ReadData(data);
    back.Prepare();
    EXPECT_EQ(calc(QStringLiteral("X"), &back), "int 3");
    EXPECT_EQ(calc(QStringLiteral("Y"), &back), "string a");

    // A name without stored data is dropped rather than left without an entry.
    TStringList shortData;
    // One expression for two names: X takes 7 and Y is removed.
    shortData.Add(QStringLiteral("7"));
    back.ReadData(shortData);
    EXPECT_EQ(back.Count(), 1);
    EXPECT_EQ(calc(QStringLiteral("X"), &back), "int 7");
    back.Unprepare();
    // Entries are compiled by the report run; evaluating one before that is a caller's fault.
    EXPECT_THROW(calc(QStringLiteral("X"), &back), Exception);
}

TEST(Expression, ProcessWideEnvironment)
{
    EXPECT_EQ(calc(QStringLiteral("APPNAME")), "string " + QCoreApplication::applicationName().toStdString());
    const std::string date = calc(QStringLiteral("AppStartDate"));
    EXPECT_EQ(date.rfind("string ", 0), 0u) << date;
    // The report's own environment is asked first.
    TQREvEnvironment env;
    env.AddFunction(QStringLiteral("APPNAME"), QStringLiteral("'mine'"));
    env.Prepare();
    EXPECT_EQ(calc(QStringLiteral("AppName"), &env), "string mine");
    env.Unprepare();
}

TEST(Expression, DeepNestingIsAnErrorNotAStackOverflow)
{
    // Puts the given number of bracket pairs around 1. Fifty are accepted; at 20000 the evaluator
    // has to answer with its own error.
    const auto nested = [](int levels) { return QString(levels, u'(') + QStringLiteral("1") + QString(levels, u')'); };
    EXPECT_EQ(calc(nested(50)), "int 1");
    EXPECT_EQ(calc(nested(20000)), "error The expression is nested too deeply");
    QStringList terms;
    for (int i = 0; i < 20000; ++i)
        terms << QStringLiteral("1");
    // A long chain of plus signs meets the same limit without any bracket, while the 100 terms
    // below add up to 100.
    EXPECT_EQ(calc(terms.join(QLatin1Char('+'))), "error The expression is nested too deeply");
    EXPECT_EQ(calc(QStringLiteral("IF(") + nested(20000) + QStringLiteral(" = 1, 2, 3)")).rfind("error ", 0), 0u)
        << "inside a function too";
    EXPECT_EQ(calc(terms.mid(0, 100).join(QLatin1Char('+'))), "int 100");
}
