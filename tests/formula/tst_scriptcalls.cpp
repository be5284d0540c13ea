#include "formulaform.h"
#include "globalparam.h"
#include "scriptdebugdlg.h"
#include "testsupport.h"
#include "xquestiondlg.h"

#include <QtTest>

#include <memory>

// What a formula hands the script object arrives as the form receives it: texts, numbers and whole
// numbers converted the moment the formula calls, defaults for what it leaves out, the form's
// values as they are at each call, and the rows stored in the order the formula writes them.
class TestScriptCalls : public QObject {
    Q_OBJECT

    FormulaForm* form = nullptr;

    // Runs and returns the error dialog's message, empty when none came.
    QString errorOf(const QString& formula)
    {
        auto message = std::make_shared<QString>();
        DialogAnswer::handleNext<ScriptDebugDlg>([message](ScriptDebugDlg* dlg) {
            *message = dlg->message();
            dlg->reject();
        });
        form->run(formula);
        return *message;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        g_length_precision = 2;
        g_area_precision = 2;
        g_is4To5 = true;
        form = new FormulaForm;
        form->setSize(2000, 1500, 2);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    // Each call as "name|size|area|count|total|color|spec|item", a null text as "~".
    void argumentsArrive_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("texts from numbers, nothing from null, undefined or empty text")
            << "万能输出(12.50, 3, '0.5', '2.9', null, undefined, '', 7);" << QStringList { "12.5|3|0.5|2|0|~|~|7" };
        QTest::newRow("whole numbers cut towards zero, wrapped at 32 bits")
            << "万能输出('a', '', 0, -2.9, 0); 万能输出('b', '', 0, 4294967297, 0); 万能输出('c', '', 0, '7', 0);"
            << QStringList { "a|~|0|-2|0|~|~|~", "b|~|0|1|0|~|~|~", "c|~|0|7|0|~|~|~" };
        QTest::newRow("truth values") << "万能输出(true, false, true, false, true);"
                                      << QStringList { "true|false|1|0|1|~|~|~" };
        QTest::newRow("not a number") << "万能输出('n', '', 'x', 1, 'y');" << QStringList { "n|~|nan|1|nan|~|~|~" };
        QTest::newRow("leaving out what has a default")
            << "输出('a'); 输出型材('b', 10, 2); ShuLiao(10, 2); 输出配件('c'); 输出玻璃(1000, 500, 1);"
            << QStringList { "a|~|0|0|0|~|~|~", "b|10|0|2|20|~|~|~", "竖料|10|0|2|20|~|~|型材", "c|~|0|1|1|~|~|~",
                   "玻璃|1000*500|0.5|1|0.5|~|~|~" };
        QTest::newRow("more than it takes")
            << "输出配件('d', 2, 'c', 's', 'i', 'extra');" << QStringList { "d|~|0|2|2|c|s|i" };
        QTest::newRow("converted when called, not when stored")
            << "o = { v: 'a', toString: function() { return this.v; } };\n输出(o); o.v = 'b'; 输出(o);\n"
               "n = Array.of(1); 输出('n', n); n.push(2);"
            << QStringList { "a|~|0|0|0|~|~|~", "b|~|0|0|0|~|~|~", "n|1|0|0|0|~|~|~" };
        QTest::newRow("every output")
            << "TianJiaHang('t', '1*1', 0.25, 2, 0.5, 'c', 's', 'i');\n"
               "输出格条('g', 10.125, 2, 'c', 's', 'i');\n"
               "ShangHeng(999.5, 1); XiaHeng(999.4, 1, 'c'); ShangXiaHeng(999.6, 2, 'c', 's', 'i');\n"
               "输出长方形('r', 1000.4, 500, 2, 'c', 's', 'i');\n"
               "输出梯形('z', 300, 500, 400, 45.5, 90, 1, 'c', 's', 'i');\n"
               "addAddOn('l', 'c', 's', 3);"
            << QStringList { "t|1*1|0.25|2|0.5|c|s|i", "g|10.13|0|2|20.260000000000002|c|s|i",
                   "上横|1000|0|1|1000|~|~|型材", "下横|999|0|1|999|c|~|型材", "上下横|1000|0|2|2000|c|s|i",
                   "r|1000.4*500|0.5|2|1|c|s|i", "z|(300+500)*400*(46,90)|0.16|1|0.16|c|s|i", "l|~|0|3|3|c|s|l" };
    }
    void argumentsArrive()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, calls);
        QVERIFY(form->run(formula));
        QCOMPARE(form->calls, calls);
    }

    void formValuesAtEachCall_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("price read after it is set")
            << "输出('p', 获取单价); 设置单价(5); 输出('p', 获取单价);" << QStringList { "p|0|0|||", "p|5|0|||" };
        QTest::newRow("the prelude's values are the inputs")
            << "输出('s', sys_h + ',' + sys_w + ',' + sys_c + ',' + 门洞高 + ',' + 门扇数 + ',' + isDoor());"
            << QStringList { "s|2000,1500,2,2000,2,false|0|||" };
        QTest::newRow("rounding and degrees")
            << "输出('r', 长度四舍五入(12.345) + ',' + 长度四舍五入('-2.505') + ',' + 面积四舍五入(0.125) + ',' + "
               "sin(30) + ',' + cos(60) + ',' + tan(45) + ',' + asin(0.5) + ',' + acos(0.5) + ',' + atan(1));"
            << QStringList {
                   "r|12.35,-2.5,0.13,0.49999999999999994,0.5000000000000001,0.9999999999999999,30.000000000000004,"
                   "60.00000000000001,45|0|||"
               };
    }
    void formValuesAtEachCall()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, rows);
        QVERIFY(form->run(formula));
        QCOMPARE(form->rows, rows);
    }

    // The form may change between two runs of one tile; each run reads it as it is then.
    void nextRunReadsTheFormAnew()
    {
        QVERIFY(form->run(QStringLiteral("输出('h', 输入高 + ',' + 长度四舍五入(1.006));")));
        form->setSize(1800, 1500, 2);
        g_length_precision = 0;
        form->tile->runScript(form->script);
        QCOMPARE(form->rows, QStringList({ "h|2000,1.01|0|||", "h|1800,1|0|||" }));
    }

    // Rows written before a question are stored when the question opens.
    void rowsAreStoredBeforeAQuestion()
    {
        auto seen = std::make_shared<QStringList>();
        FormulaForm* f = form;
        DialogAnswer::handleNext<XQuestionDlg>([seen, f](XQuestionDlg* dlg) {
            *seen = f->rows;
            dlg->accept();
        });
        QVERIFY(form->run(QStringLiteral("输出('a');\n如果(询问('继续?')) { 输出('b'); }\n输出('c');")));
        QCOMPARE(*seen, QStringList { "a||0|||" });
        QCOMPARE(form->rows, QStringList({ "a||0|||", "b||0|||", "c||0|||" }));
    }

    // A function called with too few values stops the formula at the calling line.
    void tooFewValues_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::newRow("output") << "a = 1;\n输出型材('x');"
                                << "Unable to determine callable overload";
        QTest::newRow("degrees") << "a = 1;\n\nsin();"
                                 << "Insufficient arguments";
        QTest::newRow("question") << "a = 1;\n询问();"
                                  << "Insufficient arguments";
    }
    void tooFewValues()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        const QString shown = errorOf(formula);
        QVERIFY2(shown.contains(message), qPrintable(shown));
        const int line = formula.count(QLatin1Char('\n')) + 1 + OrderFormScript::linesBeforeFormula;
        QVERIFY2(shown.contains(QStringLiteral("行号:%1\n").arg(line)), qPrintable(shown));
    }
};

QTEST_MAIN(TestScriptCalls)
#include "tst_scriptcalls.moc"
