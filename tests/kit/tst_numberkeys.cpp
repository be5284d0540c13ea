#include "fitdelegate.h"
#include "moneydelegate.h"
#include "numberfield.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <limits>

// A number field takes the whole typed text, whatever its validator would drop, and a save that reads it
// refuses it naming the field; typed numbers the validator takes read as typed.
class TestNumberKeys : public QObject {
    Q_OBJECT

    using Make = std::function<QValidator*(QObject*)>;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void typed_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("reads");
        // What the refusal says after the field's name: what the field takes, or that the text is no number.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("value");
        const Make decimal = [](QObject* p) {
            auto* v = new NumberField::DecimalValidator(p);
            v->setNotation(QDoubleValidator::StandardNotation);
            return v;
        };
        const Make whole = [](QObject* p) { return new NumberField::WholeValidator(p); };
        const Make money = [](QObject* p) {
            auto* v = new NumberField::DecimalValidator(-1e12, 1e12, 2, p);
            v->setNotation(QDoubleValidator::StandardNotation);
            return v;
        };
        const Make positive = [](QObject* p) { return new NumberField::WholeValidator(0, 999, p); };
        const Make days
            = [](QObject* p) { return new NumberField::WholeValidator(1, std::numeric_limits<int>::max(), p); };
        const Make port = [](QObject* p) { return new NumberField::WholeValidator(1, 65535, p); };
        QTest::newRow("decimal, a fraction") << decimal << "2/3" << false << "不是数字:2/3" << 0.0;
        QTest::newRow("decimal, a letter") << decimal << "12a" << false << "不是数字:12a" << 0.0;
        QTest::newRow("decimal, as shown") << decimal << "2.5" << true << "" << 2.5;
        QTest::newRow("whole, a decimal point") << whole << "2.5" << false << "只能是整数:2.5" << 0.0;
        QTest::newRow("whole, a letter") << whole << "7x" << false << "只能是整数:7x" << 0.0;
        QTest::newRow("whole, as shown") << whole << "-25" << true << "" << -25.0;
        QTest::newRow("money, a third decimal") << money << "1.234" << false << "只能是最多2位小数的数:1.234" << 0.0;
        QTest::newRow("money, as shown") << money << "1234.56" << true << "" << 1234.56;
        QTest::newRow("not below nothing, a minus") << positive << "-5" << false << "只能是0到999之间的整数:-5" << 0.0;
        QTest::newRow("not below nothing, too large")
            << positive << "1000" << false << "只能是0到999之间的整数:1000" << 0.0;
        QTest::newRow("days, none") << days << "0" << false << "只能是不小于1的整数:0" << 0.0;
        QTest::newRow("days, half a day") << days << "2.5" << false << "只能是不小于1的整数:2.5" << 0.0;
        QTest::newRow("port, beyond the range") << port << "70000" << false << "只能是1到65535之间的整数:70000" << 0.0;
        QTest::newRow("decimal, a comma for a point") << decimal << "0,84" << false << "不是数字:0,84" << 0.0;
        QTest::newRow("whole, a comma for a point") << whole << "2,5" << false << "只能是整数:2,5" << 0.0;
        QTest::newRow("money, a thousands comma") << money << "5,000.5" << true << "" << 5000.5;
        QTest::newRow("money, a comma out of place")
            << money << "1,2500" << false << "只能是最多2位小数的数:1,2500" << 0.0;
        QTest::newRow("port, the last") << port << "65535" << true << "" << 65535.0;
        QTest::newRow("whole, a comma out of place") << whole << "1,2500" << false << "只能是整数:1,2500" << 0.0;
        QTest::newRow("whole, a short group") << whole << "2,00" << false << "只能是整数:2,00" << 0.0;
        QTest::newRow("decimal, a comma out of place") << decimal << "1,2500.5" << false << "不是数字:1,2500.5" << 0.0;
    }
    void typed()
    {
        QFETCH(Make, make);
        QFETCH(QString, keys);
        QFETCH(bool, reads);
        QFETCH(QString, refusal);
        QFETCH(double, value);
        // Left by Enter or by the focus moving on, the field keeps the text as typed: a validator's own
        // tidying would make "1,2500" read as 12500 and "2,00" as 200.
        for (const char* leave : { "stays", "Enter", "Tab" }) {
            QDialog form;
            auto* grid = new QGridLayout(&form);
            grid->addWidget(new QLabel(QStringLiteral("数量"), &form), 0, 0);
            auto* field = new QLineEdit(&form);
            field->setValidator(make(field));
            grid->addWidget(field, 0, 1);
            auto* next = new QLineEdit(&form);
            grid->addWidget(next, 1, 1);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QApplication::setActiveWindow(&form);
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            QTest::keyClicks(field, keys);
            if (qstrcmp(leave, "Enter") == 0)
                QTest::keyClick(field, Qt::Key_Return);
            else if (qstrcmp(leave, "Tab") == 0) {
                QTest::keyClick(field, Qt::Key_Tab);
                QTRY_VERIFY(next->hasFocus());
            }
            QVERIFY2(field->text() == keys, qPrintable(QLatin1String(leave) + QLatin1String(": ") + field->text()));
            QCOMPARE(NumberField::acceptable(field), reads);
            if (reads) {
                QCOMPARE(NumberField::toDouble(field), value);
                QVERIFY(!NumberField::refuseUnacceptable({ field }));
                continue;
            }
            DialogAnswer::press(QStringLiteral("确定"));
            QCOMPARE(NumberField::refuseUnacceptable({ field }), field);
            QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“数量”") + refusal),
                qPrintable(DialogAnswer::lastText()));
        }
    }

    // A spin box keeps every key typed too; text it cannot take, left by Enter or by the focus moving on, is
    // refused naming the field before the box shows its value again, never put back silently.
    void spinBox_data()
    {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("value");
        QTest::newRow("whole, a fraction, Enter")
            << false << "2/3" << true << "“字体”只能是1到64之间的整数:2/3" << 10.0;
        QTest::newRow("whole, a letter, focus moves")
            << false << "2a" << false << "“字体”只能是1到64之间的整数:2a" << 10.0;
        QTest::newRow("whole, above the range") << false << "70" << true << "“字体”只能是1到64之间的整数:70" << 10.0;
        QTest::newRow("whole, below the range, focus moves")
            << false << "0" << false << "“字体”只能是1到64之间的整数:0" << 10.0;
        QTest::newRow("whole, as shown") << false << "20" << true << "" << 20.0;
        QTest::newRow("decimal, a letter")
            << true << "1.5x" << true << "“字体”只能是1到64之间的最多2位小数的数:1.5x" << 10.0;
        QTest::newRow("decimal, as shown, focus moves") << true << "12.5" << false << "" << 12.5;
        // The box's own reading drops a comma: "1,5" would be 15.
        QTest::newRow("decimal, a comma for a point")
            << true << "1,5" << true << "“字体”只能是1到64之间的最多2位小数的数:1,5" << 10.0;
        QTest::newRow("whole, a comma for a point, focus moves")
            << false << "1,2" << false << "“字体”只能是1到64之间的整数:1,2" << 10.0;
    }
    void spinBox()
    {
        QFETCH(bool, decimal);
        QFETCH(QString, keys);
        QFETCH(bool, byEnter);
        QFETCH(QString, refusal);
        QFETCH(double, value);
        QDialog form;
        auto* row = new QHBoxLayout(&form);
        row->addWidget(new QLabel(QStringLiteral("字体"), &form));
        QAbstractSpinBox* box = nullptr;
        if (decimal) {
            auto* spin = new QDoubleSpinBox(&form);
            spin->setRange(1, 64);
            spin->setValue(10);
            box = spin;
        } else {
            auto* spin = new QSpinBox(&form);
            spin->setRange(1, 64);
            spin->setValue(10);
            box = spin;
        }
        row->addWidget(box);
        auto* next = new QLineEdit(&form);
        row->addWidget(next);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, keys);
        QCOMPARE(box->text(), keys);
        if (!refusal.isEmpty())
            DialogAnswer::press(QStringLiteral("确定"));
        if (byEnter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            next->setFocus(Qt::TabFocusReason);
        if (!refusal.isEmpty())
            QVERIFY2(DialogAnswer::lastText().contains(refusal), qPrintable(DialogAnswer::lastText()));
        const double held = decimal ? static_cast<QDoubleSpinBox*>(box)->value() : static_cast<QSpinBox*>(box)->value();
        QCOMPARE(held, value);
        QCOMPARE(box->locale().toDouble(decimal ? static_cast<QDoubleSpinBox*>(box)->cleanText()
                                                : static_cast<QSpinBox*>(box)->cleanText()),
            value);
    }

    // What a Chinese input method commits into a number field or box (full-width digits, point, minus, comma)
    // is kept as committed and read as the plain number, or refused naming the field; never dropped.
    void committed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The refusal after the field's name; empty where the text reads.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("price, full-width") << "money"
                                           << "８" << 8.0 << "";
        QTest::newRow("payment, full-width") << "money"
                                             << "５０００" << 5000.0 << "";
        QTest::newRow("price, full-width point") << "money"
                                                 << "４．５" << 4.5 << "";
        QTest::newRow("price, full-width thousands comma") << "money"
                                                           << "５，０００" << 5000.0 << "";
        QTest::newRow("price, full-width comma for a point") << "money"
                                                             << "４，５" << 0.0 << "只能是最多2位小数的数:４，５";
        QTest::newRow("price with the unit its name gives") << "money"
                                                            << "８元" << 8.0 << "";
        QTest::newRow("count, full-width") << "whole"
                                           << "３" << 3.0 << "";
        QTest::newRow("count, full-width minus") << "whole"
                                                 << "－３" << -3.0 << "";
        QTest::newRow("count, full-width point") << "whole"
                                                 << "２．５" << 0.0 << "只能是整数:２．５";
        QTest::newRow("box, full-width") << "box"
                                         << "１２" << 12.0 << "";
        QTest::newRow("box, full-width decimal") << "decimal box"
                                                 << "４．５" << 4.5 << "";
        QTest::newRow("box, full-width comma for a point")
            << "decimal box"
            << "４，５" << 10.0 << "只能是1到64之间的最多2位小数的数:４，５";
    }
    void committed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, refusal);
        QDialog form;
        auto* row = new QHBoxLayout(&form);
        row->addWidget(new QLabel(QStringLiteral("单价(元)"), &form));
        QWidget* field = nullptr;
        QLineEdit* line = nullptr;
        QDoubleSpinBox* box = nullptr;
        if (kind.endsWith(QLatin1String("box"))) {
            box = new QDoubleSpinBox(&form);
            box->setRange(1, 64);
            box->setDecimals(kind == QLatin1String("box") ? 0 : 2);
            box->setValue(10);
            field = box;
        } else {
            line = new QLineEdit(&form);
            if (kind == QLatin1String("whole"))
                line->setValidator(new NumberField::WholeValidator(line));
            else
                line->setValidator(new NumberField::DecimalValidator(-1e12, 1e12, 2, line));
            field = line;
        }
        row->addWidget(field);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        if (box)
            box->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(field, &commit);
        if (line) {
            QCOMPARE(line->text(), text);
            QCOMPARE(NumberField::acceptable(line), refusal.isEmpty());
            if (refusal.isEmpty()) {
                QCOMPARE(NumberField::toDouble(line), value);
                return;
            }
            DialogAnswer::press(QStringLiteral("确定"));
            QCOMPARE(NumberField::refuseUnacceptable({ line }), line);
            QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“单价(元)”") + refusal),
                qPrintable(DialogAnswer::lastText()));
            return;
        }
        QCOMPARE(box->cleanText(), text);
        if (!refusal.isEmpty())
            DialogAnswer::press(QStringLiteral("确定"));
        QTest::keyClick(box, Qt::Key_Return);
        if (!refusal.isEmpty())
            QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“单价(元)”") + refusal),
                qPrintable(DialogAnswer::lastText()));
        QCOMPARE(box->value(), value);
    }

    // A list's number cell edited in place with the plain delegates' editors (the cutting list's among
    // them): what the clerk types or an input method commits is read by the one reader, or refused naming the
    // cell's column, the cell keeping its number; the editor's own reading would take "0,84" as 84.
    void cellEditedInPlace_data()
    {
        QTest::addColumn<bool>("money");
        // 0: 面积, a decimal cell; 1: 数量, a whole one.
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("decimal, a comma for a point")
            << false << 0 << false << "0,84" << 1.54 << "“面积”只能是最多2位小数的数:0,84";
        QTest::newRow("decimal, a thousands comma") << false << 0 << false << "1,250.5" << 1250.5 << "";
        QTest::newRow("decimal, full-width") << false << 0 << true << "０．８４" << 0.84 << "";
        QTest::newRow("decimal, with the unit its column names") << false << 0 << true << "0.84㎡" << 0.84 << "";
        QTest::newRow("decimal, a full-width comma for a point")
            << true << 0 << true << "０，８４" << 1.54 << "“面积”只能是最多2位小数的数:０，８４";
        QTest::newRow("whole, a comma for a point") << false << 1 << false << "2,5" << 4.0 << "“数量”只能是整数:2,5";
        QTest::newRow("whole, full-width") << true << 1 << true << "３" << 3.0 << "";
        QTest::newRow("whole, a decimal") << true << 1 << false << "2.5" << 4.0 << "“数量”只能是整数:2.5";
    }
    void cellEditedInPlace()
    {
        QFETCH(bool, money);
        QFETCH(int, column);
        QFETCH(bool, committed);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, refusal);
        QStandardItemModel cells(1, 2);
        cells.setHorizontalHeaderLabels({ QStringLiteral("面积"), QStringLiteral("数量") });
        cells.setData(cells.index(0, 0), 1.54);
        cells.setData(cells.index(0, 1), 4);
        QTableView view;
        view.setModel(&cells);
        if (money)
            MoneyDelegate::install(&view);
        else
            FitDelegate::install(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPoint at = view.visualRect(cells.index(0, column)).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        QAbstractSpinBox* editor = nullptr;
        QTRY_VERIFY((editor = view.viewport()->findChild<QAbstractSpinBox*>()) != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        if (committed) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(editor, &commit);
        } else {
            QTest::keyClicks(editor, text);
        }
        if (!refusal.isEmpty())
            DialogAnswer::press(QStringLiteral("确定"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view.viewport()->findChild<QAbstractSpinBox*>());
        if (!refusal.isEmpty())
            QVERIFY2(DialogAnswer::lastText().contains(refusal), qPrintable(DialogAnswer::lastText()));
        QCOMPARE(cells.index(0, column).data(Qt::EditRole).toDouble(), value);
    }

    // A new number field is of a kind the typed-keys watch covers (a validated line edit, a number spin box),
    // and a source that reads a number out of a field refuses one it cannot read through the one road that
    // names the field. Every other conversion of a text to a number is found in the compiled program by the
    // shell's number-reading guard. A list's model that converts the value a cell's editor hands it reads a
    // typed text through the road too (a text's own conversion is the C locale's, or the database's, which
    // takes "4,5" as 4), and no spin box reads its text its own way: its reading drops every comma.
    // A field's validator is the road's own, which leaves a field's text as typed when it is left (the walk of the
    // program's windows in the shell's tests finds one however it comes into a window).
    void everyNumberFieldIsRefusedByName()
    {
        static const QRegularExpression uiSpin(QStringLiteral("class=\"(Q\\w*SpinBox)\""));
        static const QRegularExpression codeSpin(QStringLiteral("(?:new|public) (Q\\w*SpinBox)\\b"));
        static const QRegularExpression readsField(
            QStringLiteral("NumberField::(to(Double|Int)|readDouble)\\(|ProcessNumber::read(Field)?\\("));
        static const QRegularExpression refuses(QStringLiteral(
            "NumberField::(refuseUnacceptable|refusalText|readTyped|readCount)\\(|ProcessNumber::readField\\("));
        static const QRegularExpression setsCells(QStringLiteral("::setData\\(const QModelIndex&"));
        static const QRegularExpression convertsCell(
            QStringLiteral("\\bvalue\\.to(Double|Float|Int|UInt|LongLong|ULongLong)\\("));
        static const QRegularExpression readsOwnWay(QStringLiteral("\\b(valueFromText|validateAndInterpret)\\("));
        // A field's validator is one of the road's, which leaves the text as typed when the field is left.
        static const QRegularExpression tidies(QStringLiteral("new (QIntValidator|QDoubleValidator)\\b"));
        const QStringList covered { QStringLiteral("QSpinBox"), QStringLiteral("QDoubleSpinBox") };
        QStringList uncovered;
        QStringList silent;
        QStringList cellsOffTheRoad;
        QStringList ownReading;
        QStringList tidying;
        for (const auto& [relative, text] :
            TestSupport::programSources({ QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h") })) {
            if (text.contains(tidies))
                tidying << relative;
            // The road itself, the stock windows' reading of it, whose callers refuse through the road, and the
            // reader of typed cutting-list sizes, whose callers refuse what it cannot read naming the row and cell.
            if (relative.startsWith(QLatin1String("kit/numberfield"))
                || relative == QLatin1String("inventory/stocktext.cpp")
                || relative == QLatin1String("kit/sizetext.cpp"))
                continue;
            auto spins = (relative.endsWith(QLatin1String(".ui")) ? uiSpin : codeSpin).globalMatch(text);
            while (spins.hasNext()) {
                const QString kind = spins.next().captured(1);
                if (!covered.contains(kind))
                    uncovered << relative + QLatin1Char(' ') + kind;
            }
            if (text.contains(readsField) && !text.contains(refuses))
                silent << relative;
            if (text.contains(setsCells) && text.contains(convertsCell) && !text.contains(refuses))
                cellsOffTheRoad << relative;
            if (text.contains(readsOwnWay))
                ownReading << relative;
        }
        QCOMPARE(uncovered, QStringList());
        QCOMPARE(silent, QStringList());
        QCOMPARE(cellsOffTheRoad, QStringList());
        QCOMPARE(ownReading, QStringList());
        QCOMPARE(tidying, QStringList());
    }
};

QTEST_MAIN(TestNumberKeys)
#include "tst_numberkeys.moc"
