/*
 * Generates formulas with the WizardText functions and runs them in a FormulaForm, then compares
 * what the form collected with fixed expectations. Each data row holds a formula, the dialogs it
 * should open and the output rows it should leave; generatedFormulasRun() queues an answer for
 * each dialog, runs the formula and compares both lists. Two further tests look at the line's
 * fields, the grid-bar values kept between runs, and the production steps. The tests share the
 * form, which is rebuilt around each one, and a database seeded once with one colour and one spec.
 */
#include "formulaform.h"
#include "pinyindb.h"
#include "programdir.h"
#include "scriptdebugdlg.h"
#include "testsupport.h"
#include "wizardtext.h"

#include <QDialog>
#include <QSqlQuery>
#include <QtTest>

using namespace WizardText;

namespace {
// Handed to the generators as their pinyin conversion.
QString py(const QString& text)
{
    return PinyinDb::instance()->toPinyin(text);
}

// Unwraps a generator's result. A refusal is only logged here and the text is passed on as it is,
// so the failure itself shows up in the test that runs the formula.
QString generated(const Result& r)
{
    if (!r.ok())
        qWarning("generator refused: %s", qPrintable(r.error));
    return r.text;
}

// Fills an Output for the table below. The count is the variable c, which is 2 on the form that
// init() prepares, so rows made with it expect 2 as their third field.
Output outputOf(Output::Kind kind, const QString& name, const QString& size = QString(),
    const QString& itemName = QString(), bool pickColor = false, bool pickSpec = false)
{
    Output o;
    o.kind = kind;
    o.name = name;
    o.size = size;
    o.count = QStringLiteral("c");
    o.itemName = itemName;
    o.pickColor = pickColor;
    o.pickSpec = pickSpec;
    return o;
}
}

// What the wizards write runs: each generator's text, behind the prelude the wizards put first,
// goes through the translation and a run in a design tile without a script error, and gives the
// rows, prompts and settings it was written for.
class TestWizardFormulas : public QObject {
    Q_OBJECT

    FormulaForm* form = nullptr;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        // The single colour and the single spec are what the pickers can offer, so accepting a
        // picker untouched gives 白色 or 60.
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO `color` (`color`) VALUES ('白色')")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO `material_spec` (`spec`) VALUES ('60')")));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Qt calls this before each data row as well, so no row sees the output or settings of
    // another.
    void init()
    {
        form = new FormulaForm;
        // Height 2000, width 1500 and two doors; the expected sizes and counts below follow from
        // these.
        form->setSize(2000, 1500, 2);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    // Qt builds this table after initTestCase() but before init(), so the generators can use the
    // database while form is still null.
    void generatedFormulasRun_data()
    {
        QTest::addColumn<QString>("formula");
        // Class names of the dialogs the formula opens, in order; "!" after a name closes it unconfirmed.
        QTest::addColumn<QStringList>("dialogs");
        // A row reads name|size|count|colour|spec|item name, with unset fields left empty.
        QTest::addColumn<QStringList>("rows");

        const QString p = prelude();
        // (1500 - 39) / (2 - 1) = 1461.
        QTest::newRow("profile") << p + generated(output(outputOf(Output::ProxMatter, "横头", "(w -39)/(c-1)"), py))
                                 << QStringList() << QStringList { "横头|1461|2|||" };
        QTest::newRow("profile picking colour and spec, long form")
            << p + generated(output(outputOf(Output::ProxMatter, "光企", "h - 10", "光企料", true, true), py))
            << QStringList { "MaterialColorPicker", "MaterialSpecPicker" }
            << QStringList { "光企|1990|2|白色|60|光企料" };
        // Without a size the generated formula must still run, and the row then shows 0.
        QTest::newRow("universal, empty size left to complete")
            << p + generated(output(outputOf(Output::Basic, "压线"), py)) << QStringList()
            << QStringList { "压线|0|2|||" };
        QTest::newRow("universal long form")
            << p + generated(output(outputOf(Output::Basic, "压线", "h", "压线条"), py)) << QStringList()
            << QStringList { "压线|2000|2|||压线条" };
        QTest::newRow("glass") << p + generated(output(outputOf(Output::Glass, "玻璃"), py)) << QStringList()
                               << QStringList { "玻璃|0*0|2|||" };
        // The quote must not end the script string, %1 and %2 must survive the generator's own
        // text substitution, and the brackets must come out as typed although the translation
        // turns brackets in strings into bold marks.
        QTest::newRow("fitting with a quote, marker and brackets")
            << p + generated(output(outputOf(Output::Addon, "O'型锁%2[左]", QString(), "%1"), py)) << QStringList()
            << QStringList { "O'型锁%2[左]||2|||%1" };
        QTest::newRow("rectangle") << p + generated(output(outputOf(Output::Rectangle, "长方形板"), py))
                                   << QStringList() << QStringList { "长方形板|0*0|2|||" };
        QTest::newRow("trapezoid long form") << p + generated(output(outputOf(Output::Echelon, "梯形", "", "板"), py))
                                             << QStringList() << QStringList { "梯形|(0+0)*0*(0,0)|2|||板" };
        QTest::newRow("question, yes") << p + ifAsk("是否带[百叶]'", "输出配件('百叶', 1)", "输出配件('无', 1)")
                                       << QStringList { "XQuestionDlg" } << QStringList { "百叶||1|||" };
        // Rejecting the question takes the second branch.
        QTest::newRow("question, no") << p + ifAsk("是否带百叶", "输出配件('百叶', 1)", "输出配件('无', 1)")
                                      << QStringList { "XQuestionDlg!" } << QStringList { "无||1|||" };
        // The dialog is accepted unchanged, so its default counts: 2000 / 100 = 20. The output
        // call names no count, hence the 0.
        QTest::newRow("number input") << p + generated(input(true, "吊'脚%1", "h/100", "diaojiao"))
                + "万能输出('吊脚', diaojiao);"
                                      << QStringList { "XInputDlg" } << QStringList { "吊脚|20|0|||" };
        QTest::newRow("text input") << p + generated(input(false, "备注", "it's", "beizhu")) + "万能输出(beizhu);"
                                    << QStringList { "XInputDlg" } << QStringList { "it's||0|||" };
        // Accepting without a choice yields the first option.
        QTest::newRow("multiple choice") << p + generated(multiSelect("选'方向", { "左'", "[右]" }))
                + "万能输出(xuanze);" << QStringList { "MultiSelectCmdDlg" }
                                         << QStringList { "左'||0|||" };
        QTest::newRow("multiple choice of nine")
            << p + generated(multiSelect("几", { "1", "2", "3", "4", "5", "6", "7", "8", "9" })) + "万能输出(xuanze);"
            << QStringList { "MultiSelectCmdDlg" } << QStringList { "1||0|||" };

        // The quick generator's text runs without the prelude in front, as it sets up its own
        // variables.
        const QStringList defaultRows { "光企|2000|4|||", "横头|1500|4|||", "边框|2000|4|||", "上滑|1500|2|||",
            "轨道|1500|1|||", "玻璃|2000*1500|2|||", "锁||1|||" };
        QTest::newRow("quick default") << generated(quick(quickDefaults(), py)) << QStringList() << defaultRows;
        Quick q = quickDefaults();
        q.simple = false;
        QStringList longRows = defaultRows;
        // In the long form the lock also carries its item name.
        longRows.last() = QStringLiteral("锁||1|||锁");
        QTest::newRow("quick long form") << generated(quick(q, py)) << QStringList() << longRows;
        // q still has the long form switched on from the row above. The colour reaches every row,
        // the spec just the five profiles, not the glass or the lock.
        q.pickColor = true;
        q.pickProxSpec = true;
        q.guangqi.stock = QStringLiteral("光企料A");
        QTest::newRow("quick picking colour and spec")
            << generated(quick(q, py)) << QStringList { "MaterialColorPicker", "MaterialSpecPicker" }
            << QStringList { "光企|2000|4|白色|60|光企料A", "横头|1500|4|白色|60|", "边框|2000|4|白色|60|",
                   "上滑|1500|2|白色|60|", "轨道|1500|1|白色|60|", "玻璃|2000*1500|2|白色||", "锁||1|白色||锁" };
        q = quickDefaults();
        q.drop = true;
        q.topLight = true;
        // The drop defaults to 10, which shortens 光企 and 玻璃 from 2000 to 1990 and leaves 边框 alone.
        // The top light adds neither a row nor a dialog here.
        QTest::newRow("quick with drop and top light")
            << generated(quick(q, py)) << QStringList { "XInputDlg" }
            << QStringList { "吊脚|10|0|||", "光企|1990|4|||", "横头|1500|4|||", "边框|2000|4|||", "上滑|1500|2|||",
                   "轨道|1500|1|||", "玻璃|1990*1500|2|||", "锁||1|||" };
        q = quickDefaults();
        q.gridBars = q.autoName = q.price = q.productSize = false;
        q.productName = QStringLiteral("D'门 %1");
        // 输入宽 - 30 gives 1500 - 30 = 1470, and the size -- ends up as an empty field.
        q.rows = { { "压线", "输入宽 - 30", "2", "仓库物料" }, { "把'手", "--", "%2", "仓库物料" } };
        QStringList extraRows = defaultRows;
        extraRows << QStringLiteral("压线|1470|2|||");
        // The count %2 is no valid script, so it is swapped for 3 after generation. This works
        // only if the generator left the marker intact.
        QTest::newRow("quick with extra rows, marker as count")
            << generated(quick(q, py)).replace(QStringLiteral("%2"), QStringLiteral("3")) << QStringList()
            << (extraRows << QStringLiteral("把'手||3|||"));
    }
    void generatedFormulasRun()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, rows);
        QVERIFY(!formula.isEmpty());
        QStringList seen;
        DialogScript script;
        for (const QString& d : dialogs) {
            const bool confirm = !d.endsWith(QLatin1Char('!'));
            // Answers are queued before the run, because a modal dialog holds up run() until it is
            // closed. confirm is captured by value since it changes with each pass of the loop.
            script.then([&seen, confirm](QWidget* w) {
                seen << QString::fromLatin1(w->metaObject()->className());
                // A script error opens this dialog in place of the expected one; adding its
                // message makes the failed comparison below show the cause.
                if (auto* error = qobject_cast<ScriptDebugDlg*>(w))
                    seen.last() += QStringLiteral(": ") + error->message();
                auto* dlg = qobject_cast<QDialog*>(w);
                confirm ? dlg->accept() : dlg->reject();
            });
        }
        QVERIFY(form->run(formula));
        QVERIFY(script.finish());
        QStringList expected;
        for (const QString& d : dialogs)
            expected << QString(d).remove(QLatin1Char('!'));
        QCOMPARE(seen, expected);
        QCOMPARE(form->rows, rows);
    }

    void quickDefaultSetsTheLine()
    {
        QVERIFY(form->run(generated(quick(quickDefaults(), py))));
        QCOMPARE(form->edit("lePdtCode")->text(), QStringLiteral("您的款式名"));
        QCOMPARE(form->productName->currentText(), QStringLiteral("您的产品名"));
        QCOMPARE(form->edit("lePrice")->text(), QStringLiteral("0"));
        QCOMPARE(form->edit("lePdtSize")->text(), QStringLiteral("2000*1500*2"));

        // The grid-bar sizes the generated formula leaves are what a grid-bar design's formula reads next.
        form->rows.clear();
        // Same form, second run: the values left by the first give 2000 + 1500 = 3500. The rows
        // are cleared beforehand so that only this run's output is compared.
        QVERIFY(
            form->run(QStringLiteral("输出格条('格', 格条计算输入高 + 格条计算输入宽, 1);"), QStringLiteral("格条")));
        QCOMPARE(form->rows, QStringList { "格|3500|1|||" });
    }

    void productionSteps()
    {
        QVERIFY(form->run(prelude() + generated(processSteps({ "下料", "组'装", "下料" }))));
        // The repeated 下料 is kept once, at its first position.
        QCOMPARE(form->steps, (QStringList { "下料", "组'装" }));
        QStringList many;
        // Distinct names up to the limit must all arrive, in order.
        for (int i = 1; i <= MaxSteps; ++i)
            many << QStringLiteral("环节%1").arg(i);
        form->steps.clear();
        QVERIFY(form->run(generated(processSteps(many))));
        QCOMPARE(form->steps, many);
    }
};

QTEST_MAIN(TestWizardFormulas)
#include "tst_wizardformulas.moc"
