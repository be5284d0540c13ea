#include "formulaform.h"
#include "globalparam.h"
#include "scriptdebugdlg.h"
#include "systemparam.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>

// One formula run again and again in one design tile, as the order entry form runs it for each
// line: later runs reuse what the first one compiled and behave exactly like it.
class TestTileRuns : public QObject {
    Q_OBJECT

    FormulaForm* form = nullptr;

    // The run again without loading the design again, as the form does for its next line.
    void runAgain() { form->tile->runScript(form->script); }

    // Runs and returns the error dialog's message, empty when none came.
    QString errorOfRun(const std::function<void()>& run)
    {
        auto message = std::make_shared<QString>();
        DialogAnswer::handleNext<ScriptDebugDlg>([message](ScriptDebugDlg* dlg) {
            *message = dlg->message();
            dlg->reject();
        });
        run();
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
        form = new FormulaForm;
        form->setSize(2000, 1500, 2);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    // Three runs: stored and loaded, run again as it stands, stored anew with the same text and loaded.
    void globalsCarryOverEveryRun_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("rows");
        // What a different formula, run next in the tile, reads of the globals.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("read");
        QTest::newRow("assigned globals") << "n = (typeof n == 'undefined' ? 0 : n) + 1; 输出('n', n);"
                                          << QStringList { "n|1|0|||", "n|2|0|||", "n|3|0|||" } << "输出('r', n);"
                                          << "r|3|0|||";
        QTest::newRow("declared globals") << "var m = (typeof m == 'undefined' ? 0 : m) + 1; 输出('m', m);"
                                          << QStringList { "m|1|0|||", "m|2|0|||", "m|3|0|||" } << "输出('r', m);"
                                          << "r|3|0|||";
        QTest::newRow("declared loop counter and sum")
            << "var s = 0;\nfor (var i = 0; i < 3; i++) { s += i; }\n输出('s', s + ',' + i);"
            << QStringList { "s|3,3|0|||", "s|3,3|0|||", "s|3,3|0|||" } << "输出('r', s * i);"
            << "r|9|0|||";
        QTest::newRow("declared without a value keeps the last run's")
            << "var u; 输出('u', String(u)); u = 5;" << QStringList { "u|undefined|0|||", "u|5|0|||", "u|5|0|||" }
            << "输出('r', u);"
            << "r|5|0|||";
        QTest::newRow("declared in a branch not taken")
            << "如果 (typeof t == 'undefined') { var t = 1; } 否则 { t = t + 1; }\n输出('t', t);"
            << QStringList { "t|1|0|||", "t|2|0|||", "t|3|0|||" } << "输出('r', t);"
            << "r|3|0|||";
        QTest::newRow("the script object's functions cannot be overwritten")
            << "getHeight = 5; sin = 1;\n输出('h', getHeight() + ',' + sin(90));"
            << QStringList { "h|2000,1|0|||", "h|2000,1|0|||", "h|2000,1|0|||" } << "输出('r', typeof sin);"
            << "r|function|0|||";
        QTest::newRow("declaring a function's name changes nothing")
            << "var sin = 1;\n输出('h', sin(90));" << QStringList { "h|1|0|||", "h|1|0|||", "h|1|0|||" }
            << "输出('r', typeof sin);"
            << "r|function|0|||";
        QTest::newRow("declared functions")
            << "function twice(x) { return 2 * x; }\n输出('f', twice(2));"
            << QStringList { "f|4|0|||", "f|4|0|||", "f|4|0|||" } << "输出('r', twice(5));"
            << "r|10|0|||";
        QTest::newRow("a function's own variable stays its own")
            << "var k = 1; function f() { var k = 100; return k; }\n输出('k', f() + ',' + k); k = k + 1;"
            << QStringList { "k|100,1|0|||", "k|100,1|0|||", "k|100,1|0|||" } << "输出('r', k);"
            << "r|2|0|||";
    }
    void globalsCarryOverEveryRun()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, rows);
        QFETCH(QString, reader);
        QFETCH(QString, read);
        QVERIFY(form->run(formula));
        runAgain();
        QVERIFY(form->run(formula));
        QCOMPARE(form->rows, rows);
        form->rows.clear();
        QVERIFY(form->run(reader));
        QCOMPARE(form->rows, QStringList { read });
    }

    // A tile that is gone hands its engine on to the next one: what its runs left is gone with it, and the
    // next tile's formula reads the globals and the engine's own functions as a new engine has them.
    void aNewTileSeesNothingAnEarlierTileLeft_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("read");
        QTest::newRow("assigned global") << "n = 5; 输出('n', n);"
                                         << "输出('r', typeof n);"
                                         << "r|undefined|0|||";
        QTest::newRow("declared global") << "var m = 6; 输出('m', m);"
                                         << "输出('r', typeof m);"
                                         << "r|undefined|0|||";
        QTest::newRow("declared function") << "function twice(x) { return 2 * x; }\n输出('f', twice(2));"
                                           << "输出('r', typeof twice);"
                                           << "r|undefined|0|||";
        QTest::newRow("counted from nothing again") << "var c = (typeof c == 'undefined' ? 0 : c) + 1; 输出('c', c);"
                                                    << "var c = (typeof c == 'undefined' ? 0 : c) + 1; 输出('r', c);"
                                                    << "r|1|0|||";
        QTest::newRow("an engine function replaced")
            << "parseInt = function () { return 7; }; 输出('p', parseInt('3'));"
            << "输出('r', parseInt('3'));"
            << "r|3|0|||";
        QTest::newRow("an engine value deleted") << "delete JSON; 输出('j', typeof JSON);"
                                                 << "输出('r', typeof JSON);"
                                                 << "r|object|0|||";
        QTest::newRow("the script object's functions") << "输出('h', getHeight());"
                                                       << "输出('r', getHeight());"
                                                       << "r|1800|0|||";
    }
    void aNewTileSeesNothingAnEarlierTileLeft()
    {
        QFETCH(QString, formula);
        QFETCH(QString, reader);
        QFETCH(QString, read);
        // Several tiles in turn, so that one is built over an engine given back by another.
        for (int tile = 0; tile < 3; ++tile) {
            QVERIFY(form->run(formula));
            QCOMPARE(form->rows.size(), 1);
            delete form;
            form = new FormulaForm;
            form->setSize(1800, 900, 1);
            QVERIFY(form->run(reader));
            QCOMPARE(form->rows, QStringList { read });
            form->rows.clear();
        }
    }

    void errorLineOnLaterRuns_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("assigned globals") << "a = 1;\nnull.foo();"
                                          << "行号:9"
                                          << "TypeError";
        QTest::newRow("declared globals") << "var a = 1;\n\nnull.foo();"
                                          << "行号:10"
                                          << "TypeError";
        QTest::newRow("syntax error") << "var a = 1;\n)(;"
                                      << "行号:9"
                                      << "SyntaxError";
        QTest::newRow("thrown text") << "a = 1;\n\nthrow '门高不能为空';"
                                     << "行号:10"
                                     << "门高不能为空";
        QTest::newRow("thrown text, declared globals") << "var a = 1;\nthrow '门宽不能为空';"
                                                       << "行号:9"
                                                       << "门宽不能为空";
        QTest::newRow("thrown text in a function") << "function check() {\n  throw '颜色未选择';\n}\ncheck();"
                                                   << "行号:9"
                                                   << "颜色未选择";
    }
    void errorLineOnLaterRuns()
    {
        QFETCH(QString, formula);
        QFETCH(QString, line);
        QFETCH(QString, text);
        // Stored and loaded, run again as it stands, stored anew with the same text and loaded.
        const std::function<void()> runs[]
            = { [&] { form->run(formula); }, [&] { runAgain(); }, [&] { form->run(formula); } };
        for (const auto& run : runs) {
            const QString message = errorOfRun(run);
            QVERIFY2(message.contains(line), qPrintable(message));
            QVERIFY2(message.startsWith(text), qPrintable(message));
            QVERIFY2(!message.contains("undefined"), qPrintable(message));
        }
    }

    // The settings dialog stores the rounding mode through its setter; the tile's next run uses it.
    void roundingChangeAppliesToTheNextRun()
    {
        SystemParam::set4To5(true);
        QVERIFY(form->run(QStringLiteral("输出型材('框', 1234.567, 2);")));
        SystemParam::set4To5(false);
        runAgain();
        SystemParam::set4To5(true);
        runAgain();
        QCOMPARE(form->rows, QStringList({ "框|1234.57|2|||", "框|1234.56|2|||", "框|1234.57|2|||" }));
    }

    // Another design loaded, or the first one again, runs its own text.
    void loadedDesignRunsItsOwnText()
    {
        QVERIFY(form->run(QStringLiteral("输出('a');")));
        QVERIFY(form->run(QStringLiteral("输出('b');")));
        runAgain();
        QVERIFY(form->run(QStringLiteral("输出('a');")));
        QCOMPARE(form->rows, QStringList({ "a||0|||", "b||0|||", "b||0|||", "a||0|||" }));
    }
};

QTEST_MAIN(TestTileRuns)
#include "tst_tileruns.moc"
