/*
 * Runs design formulas in the tile of a real order form and compares what they leave behind:
 * cutting-list rows in the database, texts in the form's fields, and error messages. Each test
 * gets a new form, sets the fields and precisions it needs, then calls run(), which stores a
 * design, loads it into the tile and executes it against the form's script object. rows() then
 * reads the form's line back from out_item. Dialogs opened by a formula are answered by handlers
 * that must be registered before the run. Runs within one test share the form, so their rows add
 * up.
 */
#include "designbox.h"
#include "formulaeditor.h"
#include "globalparam.h"
#include "orderform.h"
#include "scriptdebugdlg.h"
#include "systemparam.h"
#include "testsupport.h"
#include "xinfodlg.h"
#include "xinputdlg.h"
#include "xquestiondlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

// A formula running in the tile of the real order entry form, as the form runs it.
class TestOrderFormScript : public QObject {
    Q_OBJECT

    OrderForm* form = nullptr;
    // Found as a child of the form, so it is deleted with the form and is valid only between
    // init() and cleanup().
    DesignBox* tile = nullptr;

    int storeDesign(const QString& script, const QString& scriptExt = QString(), const QString& group = QString())
    {
        // Counts on across all tests of the program, so every stored design gets a name of its
        // own. productSettings() relies on this when it compares fields with the name of the
        // design loaded last.
        static int n = 0;
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO `design` (`name`, `script`, `script_ext`, `group`) VALUES (?, ?, ?, ?)"));
        q.addBindValue(QStringLiteral("款式%1").arg(++n));
        q.addBindValue(script);
        q.addBindValue(scriptExt);
        q.addBindValue(group);
        if (!q.exec()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return -1;
        }
        return q.lastInsertId().toInt();
    }

    // Loads a design holding the formula into the form's tile and runs it.
    void run(const QString& script, const QString& scriptExt = QString())
    {
        {
            // The tile alone runs it here, not the form on the tile's signal.
            const QSignalBlocker quiet(tile);
            // The blocker ends with the inner scope, so only the loading is silent; during
            // runScript() the tile's signals work as usual.
            tile->loadInfo(storeDesign(script, scriptExt));
        }
        tile->runScript(form->script());
    }

    // The cutting-list rows of the form's line, "name|size|area|count|total|color|spec|item".
    QStringList rows()
    {
        // Rows are selected by the form's line id and read in the order they were inserted. A test
        // that runs several formulas on one form therefore sees the rows of all its runs, oldest
        // first, and must expect them together.
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT `name`, `size`, `area`, `count`, `total`, `color`, `spec`, `item_name` "
                                 "FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`"));
        q.addBindValue(form->currentItemId());
        q.exec();
        QStringList list;
        while (q.next()) {
            // QString::number() keeps six significant digits and drops trailing zeros, so an area
            // of 0.60 reads as 0.6 and 2469.14 just fits. An expected value with more digits would
            // come back rounded or with an exponent.
            list << QStringList { q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble()),
                q.value(3).toString(), QString::number(q.value(4).toDouble()), q.value(5).toString(),
                q.value(6).toString(), q.value(7).toString() }
                        .join(QLatin1Char('|'));
        }
        return list;
    }

    // Gives null when the form has no child with this object name and type, so the names used in
    // the tests must match those in the form.
    template <typename T> T* field(const char* name) { return form->findChild<T*>(QString::fromLatin1(name)); }

    // Runs a formula that is expected to fail and returns the error dialog's message.
    QString errorOf(const QString& script, const QString& scriptExt = QString())
    {
        // Shared pointers captured by value keep both texts alive for the handler even if no
        // dialog opens during this call and the handler outlives it.
        auto message = std::make_shared<QString>();
        auto shown = std::make_shared<QString>();
        DialogAnswer::handleNext<ScriptDebugDlg>([message, shown](ScriptDebugDlg* dlg) {
            *message = dlg->message();
            *shown = dlg->script();
            dlg->reject();
        });
        run(script, scriptExt);
        // Still empty when no error dialog was shown, which callers see as an empty message. The
        // text "script differs" below contains none of the strings the callers look for, so a
        // mismatch fails their check too.
        if (message->isEmpty())
            return QString();
        // The dialog shows the very script whose lines the message counts.
        if (*shown != tile->composeScript())
            return QStringLiteral("script differs");
        return *message;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // The precisions and the other g_ values are globals that outlive a form, and some tests
    // change them. They are set again here so that no test depends on which one ran before it.
    void init()
    {
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM parameter WHERE pname = 'is4To5'")));
        g_length_precision = 2;
        g_area_precision = 2;
        // The 3 is what inputs() expects to be taken off: a height of 2000 becomes 1997, and an
        // empty height, read as 0, becomes -3.
        g_left_for_install_len = 3;
        // The formula is under test here, not the stock test of its rows.
        g_auto_inventory_stock_out = false;
        form = new OrderForm;
        tile = form->findChild<DesignBox*>(QStringLiteral("designBox"));
        QVERIFY(tile);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    void inputs_data()
    {
        QTest::addColumn<QString>("height");
        QTest::addColumn<bool>("allowance");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "2000" << false << "2000|2000";
        QTest::newRow("installation allowance taken once") << "2000" << true << "1997|1997";
        QTest::newRow("decimals read as 0") << "2000.5" << false << "0|0";
        QTest::newRow("empty with allowance") << "" << true << "-3|-3";
    }
    // The formula writes the height under both of its names, one into the name column and one into
    // the size column. Both halves of the expected text must agree, which shows that the allowance
    // is taken off once for each and not a second time for either.
    void inputs()
    {
        QFETCH(QString, height);
        QFETCH(bool, allowance);
        QFETCH(QString, expected);
        field<QLineEdit>("leHeight")->setText(height);
        field<QCheckBox>("cbLeftForInstall")->setChecked(allowance);
        run(QStringLiteral("输出(输入高, sys_h);"));
        QCOMPARE(rows(),
            QStringList {
                QStringLiteral("%1|%2|0|0|0|||").arg(expected.section('|', 0, 0), expected.section('|', 1, 1)) });
    }

    // The opening/door choice and the allowance box are left as a new form has them. The expected
    // rows therefore also fix those defaults: the 门洞 branch runs, while the 门 and 预留 branches
    // write nothing.
    void otherInputsAndConditions()
    {
        field<QLineEdit>("leWidth")->setText(QStringLiteral("900"));
        field<QLineEdit>("leCount")->setText(QStringLiteral("2"));
        field<QLineEdit>("leSuitCount")->setText(QStringLiteral("3"));
        field<QLineEdit>("leUpWindow")->setText(QStringLiteral("400"));
        field<QLineEdit>("leDownWindow")->setText(QStringLiteral("100"));
        field<QLineEdit>("leDoorHeight")->setText(QStringLiteral("1800"));
        field<QLineEdit>("lePrice")->setText(QStringLiteral("190.5"));
        field<QGroupBox>("gbUpWindow")->setChecked(true);
        run(QStringLiteral(
            "输出('w', 门洞宽 + ',' + 门扇数 + ',' + 门套数 + ',' + 输入上亮 + ',' + 输入下亮 + ',' + 输入门高);\n"
            "输出('p', 获取单价);\n"
            "如果是门洞{ 输出('洞'); }\n如果是门{ 输出('门'); }\n如果带上亮{ 输出('上亮'); }\n"
            "如果(YuLiuAnZhuang()) { 输出('预留'); }"));
        QCOMPARE(rows(),
            QStringList({ "w|900,2,3,400,100,1800|0|0|0|||", "p|190.5|0|0|0|||", "洞||0|0|0|||", "上亮||0|0|0|||" }));
    }

    // Each row gives a formula, the rounding mode, the two precisions and the one cutting-list row
    // it must produce, in the format of rows().
    void outputs_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("halfUp");
        QTest::addColumn<int>("lengthPrecision");
        QTest::addColumn<int>("areaPrecision");
        QTest::addColumn<QString>("row");
        // The total is built from the rounded length: 1234.567 becomes 1234.57, and times 2 that
        // is 2469.14. With the mode off the length is cut to 1234.56 and the total is 2469.12.
        QTest::newRow("profile, mode on")
            << "输出型材('框', 1234.567, 2)" << true << 2 << 2 << "框|1234.57|0|2|2469.14|||";
        QTest::newRow("profile, mode off")
            << "输出型材('框', 1234.567, 2)" << false << 2 << 2 << "框|1234.56|0|2|2469.12|||";
        QTest::newRow("upright, size is the rounded length")
            << "ShuLiao(1000.9, 2)" << false << 0 << 2 << "竖料|1000|0|2|2000|||型材";
        // Rails go to whole millimetres although the length precision is 2 here: 999.5 becomes
        // 1000 with the mode on and 999 with it off.
        QTest::newRow("rail, mode on rounds to whole mm")
            << "XiaHeng(999.5, 1)" << true << 2 << 2 << "下横|1000|0|1|1000|||型材";
        QTest::newRow("rail, mode off cuts to whole mm")
            << "ShangHeng(999.5, 1)" << false << 2 << 2 << "上横|999|0|1|999|||型材";
        QTest::newRow("grid bar rounds half up with the mode off")
            << "输出格条('格', 10.125, 2, '白')" << false << 2 << 2 << "格|10.13|0|2|20.26|白||";
        QTest::newRow("glass") << "输出玻璃(1000, 600, 2)" << true << 2 << 2 << "玻璃|1000*600|0.6|2|1.2|||";
        // 1000.4 * 1000.4 is 1000800.16 square mm, or 1.001 square metres at three places. The
        // size text shows the rounded sides, whose area would be exactly 1, as in the rectangle
        // case that follows.
        QTest::newRow("glass area from the unrounded sides")
            << "输出玻璃(1000.4, 1000.4, 1)" << true << 0 << 3 << "玻璃|1000*1000|1.001|1|1.001|||";
        QTest::newRow("rectangle area from the rounded sides")
            << "输出长方形('板', 1000.4, 1000.4, 1)" << true << 0 << 3 << "板|1000*1000|1|1|1|||";
        // The area is (300 + 500) * 400 / 2 = 160000 square mm, or 0.16 square metres. The angle
        // 45.5 appears as 46 in the size text.
        QTest::newRow("trapezoid, angles whole") << "输出梯形('梯', 300, 500, 400, 45.5, 90, 1)" << true << 2 << 2
                                                 << "梯|(300+500)*400*(46,90)|0.16|1|0.16|||";
        QTest::newRow("accessory without spaces")
            << "输出配件(' 合 页 ', 4, '', '', '五金')" << true << 2 << 2 << "合页||0|4|4|||五金";
        QTest::newRow("accessory of spaces only empties the item name")
            << "输出配件('   ', 2, '', '', '五金')" << true << 2 << 2 << "||0|2|2|||";
        QTest::newRow("add-on names its item")
            << "addAddOn('锁', '黑', 'X1', 2)" << true << 2 << 2 << "锁||0|2|2|黑|X1|锁";
        QTest::newRow("number as size text") << "addOutItem('吊脚', 10)" << true << 2 << 2 << "吊脚|10|0|0|0|||";
        QTest::newRow("empty row") << "输出空白" << true << 2 << 2 << "||0|0|0|||";
        QTest::newRow("free row with every value")
            << "万能输出('a', '1*2', 0.5, 3, 1.5, 'c', 's', 'i')" << true << 2 << 2 << "a|1*2|0.5|3|1.5|c|s|i";
        // sin(30) gives 0.5 and atan(1) gives 45, so the sum 45.5 shows that angles are in degrees
        // both going in and coming out.
        QTest::newRow("degrees") << "TianJiaHang('t', '', sin(30) + atan(1))" << true << 2 << 2 << "t||45.5|0|0|||";
    }
    void outputs()
    {
        QFETCH(QString, formula);
        QFETCH(bool, halfUp);
        QFETCH(int, lengthPrecision);
        QFETCH(int, areaPrecision);
        QFETCH(QString, row);
        SystemParam::set4To5(halfUp);
        g_length_precision = lengthPrecision;
        g_area_precision = areaPrecision;
        run(formula);
        QCOMPARE(rows(), QStringList { row });
    }

    // The halves used here, such as 12.375 and 0.125, are exact in binary, so the results do not
    // hinge on representation error. -2.5 gives -2 because a half moves towards the larger number,
    // not away from zero.
    void roundingFunctions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("value");
        QTest::newRow("length half up") << "长度四舍五入(12.375)" << 2 << 12.38;
        QTest::newRow("length whole") << "长度四舍五入(12.375)" << 0 << 12.0;
        QTest::newRow("negative half goes up") << "长度四舍五入(-2.5)" << 0 << -2.0;
        QTest::newRow("area") << "面积四舍五入(0.125)" << 2 << 0.13;
        QTest::newRow("cosine in degrees") << "cos(60)" << 2 << 0.5;
        QTest::newRow("arc sine in degrees") << "asin(0.5)" << 2 << 30.0;
    }
    void roundingFunctions()
    {
        QFETCH(QString, formula);
        QFETCH(int, precision);
        QFETCH(double, value);
        g_length_precision = precision;
        g_area_precision = precision;
        // The result is passed as the area argument, so it can be read back as a number and
        // compared with a small tolerance instead of as text.
        run(QStringLiteral("addOutItem('v', '', %1);").arg(formula));
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT `area` FROM `out_item` WHERE `order_item_id` = ?"));
        q.addBindValue(form->currentItemId());
        QVERIFY(q.exec() && q.next());
        QVERIFY2(qAbs(q.value(0).toDouble() - value) < 1e-9, qPrintable(q.value(0).toString()));
    }

    // The price has seven digits so that a conversion with the default six significant digits
    // would show up as 1.23457e+06. The second formula sets no price and still reads 1234567,
    // because the form's fields keep their values between runs.
    void productSettings()
    {
        run(QStringLiteral("设置单价(1234567); 设置最小面积(1.5); 设置产品('平开门'); 设置款式('K1'); "
                           "设置成品门尺寸(2100, 900, 2);"));
        QCOMPARE(field<QLineEdit>("lePrice")->text(), QStringLiteral("1234567"));
        QCOMPARE(field<QLineEdit>("leAreaLimt")->text(), QStringLiteral("1.5"));
        QCOMPARE(field<QComboBox>("cbPdtName")->currentText(), QStringLiteral("平开门"));
        QCOMPARE(field<QLineEdit>("lePdtCode")->text(), QStringLiteral("K1"));
        QCOMPARE(field<QLineEdit>("lePdtSize")->text(), QStringLiteral("2100*900*2"));

        run(QStringLiteral("产品自动命名款式自动命名 输出('p', 获取单价);"));
        QCOMPARE(field<QComboBox>("cbPdtName")->currentText(), tile->designName());
        QCOMPARE(field<QLineEdit>("lePdtCode")->text(), tile->designName());
        QCOMPARE(rows(), QStringList { "p|1234567|0|0|0|||" });
    }

    void descriptionTagsAndSteps()
    {
        g_length_precision = 2;
        run(QStringLiteral("设置加工描述('宽', 899.996); setDesc('锁', '', 'X'); setDesc('数', '1e3', '12a');\n"
                           "设置加工环节('切割', '焊接', '切割'); setWorkSteps('焊接', '', '清角'); 设置金额(88.5);"));
        // 899.996 rounds to 900 at two places. A number follows a colon and a text follows a
        // comma, so '1e3' reads as the number 1000 while '12a' stays text. Empty values are left
        // out.
        QCOMPARE(field<QTextEdit>("teDesc")->toPlainText(), QStringLiteral("[宽:900]\n[锁,X]\n[数:1000,12a]"));
        // Steps from both calls collect in order of first appearance; the repeated 切割 and 焊接 and
        // the empty name add nothing.
        QCOMPARE(form->workSteps(), QStringList({ "切割", "焊接", "清角" }));
        QVERIFY(form->hasFixedMoney());
        QCOMPARE(form->fixedMoney(), 88.5);
    }

    void questionsAndPrompts()
    {
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* dlg) { dlg->accept(); });
        run(QStringLiteral("如果(询问('继续?')) { 输出('yes'); }"));
        QCOMPARE(rows(), QStringList { "yes||0|0|0|||" });

        // The text prompt takes letters; the number prompt decimals.
        DialogAnswer::handleNext<XInputDlg>([](XInputDlg* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("leValue"));
            edit->clear();
            // Key clicks pass through the line edit's own input handling as typing does, whereas
            // setText() would bypass a validator.
            QTest::keyClicks(edit, QStringLiteral("ab1"));
            dlg->accept();
        });
        run(QStringLiteral("输出(输入文字('名称', 'x'));"));
        // A letter typed into the number prompt stays in it, so the prompt asks again rather than reading
        // what is left.
        DialogAnswer::handleNext<XInputDlg>([](XInputDlg* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("leValue"));
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("12.5x"));
            dlg->accept();
        });
        // and says which prompt it refuses and what it read there
        QString refusal;
        DialogAnswer::handleNext<XInfoDlg>([&refusal](XInfoDlg* dlg) {
            for (const QLabel* label : dlg->findChildren<QLabel*>())
                refusal += label->text();
            dlg->accept();
        });
        QString askedAgainWith;
        DialogAnswer::handleNext<XInputDlg>([&askedAgainWith](XInputDlg* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("leValue"));
            askedAgainWith = edit->text();
            // Moves the cursor to the end so that Backspace removes just the x; the 12.5 that is
            // left, times 2, gives the 25 expected in the row.
            edit->end(false);
            QTest::keyClick(edit, Qt::Key_Backspace);
            dlg->accept();
        });
        run(QStringLiteral("输出('n', 输入数字('尺寸', 10) * 2);"));
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(askedAgainWith, QStringLiteral("12.5x"));
        QVERIFY2(refusal.contains(QStringLiteral("“尺寸”不是数字:12.5x")), qPrintable(refusal));
        // Closing the window returns the default.
        DialogAnswer::handleNext<XInputDlg>([](XInputDlg* dlg) { dlg->reject(); });
        run(QStringLiteral("输出('d', ShuRuChiCun('尺寸', 10));"));
        QCOMPARE(rows(), QStringList({ "yes||0|0|0|||", "ab1||0|0|0|||", "n|25|0|0|0|||", "d|10|0|0|0|||" }));
    }

    // The number prompt reads what it shows: a grouped number as typed; one it cannot read is marked and
    // asked again, never given to the formula as 0.
    void numberPromptReadsAsShown()
    {
        // Queues the answer to one prompt and checks whether the field is marked, that is, has a
        // style sheet, when the prompt opens. For "1,5" three answers are queued in order: the
        // unreadable text, the button of the message, and the corrected text in the prompt that is
        // then marked.
        const auto answer = [](const QString& text, bool expectMarked) {
            DialogAnswer::handleNext<XInputDlg>([text, expectMarked](XInputDlg* dlg) {
                auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("leValue"));
                QCOMPARE(!edit->styleSheet().isEmpty(), expectMarked);
                edit->setText(text);
                dlg->accept();
            });
        };
        answer(QStringLiteral("1,000"), false);
        run(QStringLiteral("输出('a', 输入数字('尺寸', 10));"));
        answer(QStringLiteral("1,5"), false);
        DialogAnswer::press(QStringLiteral("确定"));
        answer(QStringLiteral("1,500.5"), true);
        run(QStringLiteral("输出('b', 输入数字('尺寸', 10));"));
        QCOMPARE(rows(), QStringList({ "a|1000|0|0|0|||", "b|1500.5|0|0|0|||" }));
    }

    // Two different designs are loaded one after the other into the same tile. The second uses
    // what the first assigned, declared with var or not: 1200 + 800 + 7 = 2007.
    void globalsStayForTheTilesNextRun()
    {
        run(QStringLiteral("格条计算输入高= 1200; 格条计算输入宽= 800; var kept = 7;"));
        run(QString(), QStringLiteral("输出格条('格', 格条计算输入高 + 格条计算输入宽 + kept, 1);"));
        QCOMPARE(rows(), QStringList { "格|2007|0|1|2007|||" });
    }

    // The two texts are joined with nothing in between, so a statement begun in the basic formula
    // may end in the extended one: the first call becomes 输出('a' + 'b').
    void basicFormulaRunsIntoTheExtendedOne()
    {
        run(QStringLiteral("输出('a' "), QStringLiteral("+ 'b');\n输出('c');"));
        QCOMPARE(rows(), QStringList({ "ab||0|0|0|||", "c||0|0|0|||" }));
    }

    void emptyFormulaDoesNothing()
    {
        run(QString());
        QVERIFY(rows().isEmpty());
    }

    void errorLines_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("scriptExt");
        QTest::addColumn<QString>("line");
        QTest::newRow("first line") << "null.foo();"
                                    << ""
                                    << "行号:8";
        QTest::newRow("later line") << "a = 1;\nb = 2;\nnull.foo();"
                                    << ""
                                    << "行号:10";
        QTest::newRow("syntax error") << "a = 1;\n)(;"
                                      << ""
                                      << "行号:9";
        QTest::newRow("extended continues the basic line") << "a = 1;"
                                                           << "null.foo();"
                                                           << "行号:8";
        QTest::newRow("thrown text") << "a = 1;\nthrow '坏了';"
                                     << ""
                                     << "坏了";
        QTest::newRow("global code") << "var a = 1;\nnull.foo();"
                                     << ""
                                     << "行号:9";
    }
    void errorLines()
    {
        QFETCH(QString, script);
        QFETCH(QString, scriptExt);
        QFETCH(QString, line);
        const QString message = errorOf(script, scriptExt);
        QVERIFY2(message.contains(line), qPrintable(message));
    }

    // Each output is stored as it is executed, so an error keeps the rows written before it and
    // only the statements after it are lost.
    void rowsBeforeAnErrorStay()
    {
        QVERIFY(!errorOf(QStringLiteral("输出('a');\nnull.foo();\n输出('b');")).isEmpty());
        QCOMPARE(rows(), QStringList { "a||0|0|0|||" });
    }

    void endlessLoopIsStoppedAndTheTileRunsAgain()
    {
        // The limit is static and applies to every tile. It is put back before the checks, because
        // a failing check returns from the test at once and would leave the short limit to the
        // tests that follow.
        DesignBox::setTimeLimitSeconds(1);
        // The loop catches every exception it can, so this also shows that a formula's own catch
        // cannot swallow the stop.
        const QString message = errorOf(QStringLiteral("输出('a');\nwhile (true) { try { x = 1; } catch (e) { } }"));
        DesignBox::setTimeLimitSeconds(10);
        QVERIFY2(message.contains(QStringLiteral("中止")), qPrintable(message));
        run(QStringLiteral("输出('b');"));
        QCOMPARE(rows(), QStringList({ "a||0|0|0|||", "b||0|0|0|||" }));
    }

    // The tile runs the text in its open editor rather than the stored one, so each setScript()
    // takes effect at the next run without a save.
    void editedFormulaRunsBeforeItIsSaved()
    {
        run(QStringLiteral("输出('stored');"));
        tile->editScript();
        tile->formulaEditor()->setScript(QStringLiteral("输出('edited');"));
        tile->runScript(form->script());
        tile->formulaEditor()->setScript(QStringLiteral("输出('stored');"));
        tile->runScript(form->script());
        QCOMPARE(rows(), QStringList({ "stored||0|0|0|||", "edited||0|0|0|||", "stored||0|0|0|||" }));
    }

    void formulaSeesOnlyTheScriptObject()
    {
        // typeof yields "undefined" for an unknown name instead of throwing, so one row can report
        // on all four names.
        run(QStringLiteral(
            "输出('t', typeof XMLHttpRequest + ',' + typeof print + ',' + typeof Qt + ',' + typeof console);"));
        QCOMPARE(rows(), QStringList { "t|undefined,undefined,undefined,undefined|0|0|0|||" });
    }
};

// Supplies a main() with the application object that widgets need. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOrderFormScript)
#include "tst_orderformscript.moc"
