#include "formulaform.h"
#include "glasspicker.h"
#include "materialcolorpicker.h"
#include "materialspecpicker.h"
#include "multiselectcmddlg.h"
#include "paramlistpanel.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
void exec(const QString& sql)
{
    QSqlQuery q;
    QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1Char(' ') + q.lastError().text()));
}

// Clicks the row of a list that shows text, as the mouse does.
void clickRow(QAbstractItemView* view, const QString& text)
{
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (view->visualRect(index).isEmpty() || index.data().toString() != text)
                continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row shows ") + text));
}

// Chooses choice in whichever picker came (an empty choice leaves it as it opened), then confirms
// with the picker's own button or closes it.
void answer(QWidget* dlg, const QString& choice, bool accept)
{
    if (!choice.isEmpty()) {
        if (auto* view = dlg->findChild<QAbstractItemView*>(QStringLiteral("view"))) {
            clickRow(view, choice);
        } else {
            auto* box = dlg->findChild<QComboBox*>();
            QVERIFY(box);
            const int at = box->findText(choice);
            if (at >= 0)
                box->setCurrentIndex(at);
            else
                box->setEditText(choice);
        }
    }
    if (!accept) {
        qobject_cast<QDialog*>(dlg)->reject();
        return;
    }
    if (auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("pbOk")))
        ok->click();
    else
        dlg->findChild<QToolButton*>(QStringLiteral("tbOk"))->click();
}
}

// The questions a running formula asks through the pickers: what each picker shows, what the
// formula gets back when it is confirmed or closed, and what the form keeps.
class TestFormulaPickers : public QObject {
    Q_OBJECT

    FormulaForm* form = nullptr;

    // Runs the formula in the form's tile; the picker it opens is answered by answerFn.
    void run(const QString& formula, const QString& group, std::function<void(QDialog*)> answerFn)
    {
        DialogScript dialogs;
        dialogs.then<QDialog>(answerFn);
        QVERIFY(form->run(formula, group));
        QVERIFY(dialogs.finish());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        exec(QStringLiteral("INSERT INTO `color` (`color`) VALUES ('白色'), ('香槟'), ('Bai')"));
        exec(QStringLiteral("INSERT INTO `material_spec` (`spec`) VALUES ('60'), ('80')"));
        exec(QStringLiteral("INSERT INTO `glass` (`name`) VALUES ('白玻'), ('茶玻')"));
        exec(QStringLiteral("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES ('lock', '执手锁'), "
                            "('lock', '球形锁'), ('package', '纸箱')"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        form = new FormulaForm;
        form->color->setCurrentIndex(0);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    void colour_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("colourBox");
        QTest::newRow("confirmed moves the colour box") << "输出(选择颜色())"
                                                        << "推拉门"
                                                        << "香槟" << true << "材料颜色"
                                                        << "香槟" << 1;
        QTest::newRow("prompt of the formula, brackets bold") << "输出(选择颜色(\"请选择[边框]颜色\"))"
                                                              << ""
                                                              << "" << true << "请选择<b>边框</b>颜色"
                                                              << "白色" << 0;
        QTest::newRow("a colour the box lacks leaves it without one") << "输出(选择颜色())"
                                                                      << ""
                                                                      << "古铜" << true << "材料颜色"
                                                                      << "古铜" << -1;
        QTest::newRow("letter case counts") << "输出(选择颜色())"
                                            << ""
                                            << "bai" << true << "材料颜色"
                                            << "bai" << -1;
        QTest::newRow("grid-bar design leaves the form") << "输出(选择颜色())"
                                                         << "格条"
                                                         << "香槟" << true << "材料颜色"
                                                         << "香槟" << 0;
        QTest::newRow("closed gives empty, form untouched") << "输出(选择颜色())"
                                                            << ""
                                                            << "香槟" << false << "材料颜色"
                                                            << "" << 0;
    }
    void colour()
    {
        QFETCH(QString, formula);
        QFETCH(QString, group);
        QFETCH(QString, choice);
        QFETCH(bool, accept);
        QFETCH(QString, prompt);
        QFETCH(QString, result);
        QFETCH(int, colourBox);
        QString shown;
        run(formula, group, [&](QDialog* dlg) {
            QVERIFY(qobject_cast<MaterialColorPicker*>(dlg));
            QCOMPARE(dlg->parentWidget(), form);
            shown = dlg->findChild<QLabel*>(QStringLiteral("lInfo"))->text();
            answer(dlg, choice, accept);
        });
        QCOMPARE(shown, prompt);
        QCOMPARE(form->rows, QStringList { result + QStringLiteral("||0|||") });
        QCOMPARE(form->color->currentIndex(), colourBox);
    }

    void listsAndOptions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("result");
        QTest::newRow("spec") << "输出(选择规格())"
                              << "MaterialSpecPicker"
                              << "80" << true << "选择型材规格|型材规格"
                              << "80";
        QTest::newRow("spec with prompt, closed") << "输出(选择规格(\"框料\"))"
                                                  << "MaterialSpecPicker"
                                                  << "80" << false << "选择型材规格|框料"
                                                  << "";
        QTest::newRow("glass") << "输出(getGlass())"
                               << "GlassPicker"
                               << "茶玻" << true << "选择玻璃种类|"
                               << "茶玻";
        QTest::newRow("glass closed") << "输出(getGlass())"
                                      << "GlassPicker"
                                      << "茶玻" << false << "选择玻璃种类|"
                                      << "";
        QTest::newRow("lock list") << "输出(选择锁())"
                                   << "ParamListPanel"
                                   << "球形锁" << true << "锁的种类|"
                                   << "球形锁";
        QTest::newRow("lock with title, closed") << "输出(选择锁(\"门锁\"))"
                                                 << "ParamListPanel"
                                                 << "执手锁" << false << "门锁|"
                                                 << "";
        QTest::newRow("option number skips empty options") << "输出(多项选择(\"方向\",\"A\",\"\",\"C\"))"
                                                           << "MultiSelectCmdDlg"
                                                           << "C" << true << "多项选择|方向"
                                                           << "2";
        QTest::newRow("option number closed") << "输出(多项选择(\"方向\",\"A\",\"C\"))"
                                              << "MultiSelectCmdDlg"
                                              << "C" << false << "多项选择|方向"
                                              << "0";
        QTest::newRow("option text, numbers as text") << "输出(多种选择(\"\", 60, 80))"
                                                      << "MultiSelectCmdDlg"
                                                      << "80" << true << "多项选择|"
                                                      << "80";
        QTest::newRow("option text without options") << "输出(多种选择(\"空\"))"
                                                     << "MultiSelectCmdDlg"
                                                     << "" << true << "多项选择|空"
                                                     << "";
    }
    void listsAndOptions()
    {
        QFETCH(QString, formula);
        QFETCH(QString, picker);
        QFETCH(QString, choice);
        QFETCH(bool, accept);
        QFETCH(QString, shown);
        QFETCH(QString, result);
        QString seen;
        run(formula, QString(), [&](QDialog* dlg) {
            QCOMPARE(QString::fromLatin1(dlg->metaObject()->className()), picker);
            QCOMPARE(dlg->parentWidget(), form);
            auto* label = dlg->findChild<QLabel*>(QStringLiteral("lInfo"));
            seen = dlg->windowTitle() + QLatin1Char('|') + (label ? label->text() : QString());
            answer(dlg, choice, accept);
        });
        QCOMPARE(seen, shown);
        QCOMPARE(form->rows, QStringList { result + QStringLiteral("||0|||") });
    }

    void formulaGoesOnAfterEachPicker()
    {
        QStringList order;
        DialogScript dialogs;
        for (const QString& choice : QStringList { "白色", "60", "白玻", "执手锁", "x" })
            dialogs.then<QDialog>([&order, choice](QDialog* dlg) {
                order << QString::fromLatin1(dlg->metaObject()->className());
                answer(dlg, choice, true);
            });
        QVERIFY(form->run(QStringLiteral("a = 选择颜色(); b = 选择规格(); c = getGlass(); d = 选择锁();\n"
                                         "输出(a + b + c + d + 多项选择(\"\", \"x\"));")));
        QVERIFY(dialogs.finish());
        QCOMPARE(order,
            (QStringList {
                "MaterialColorPicker", "MaterialSpecPicker", "GlassPicker", "ParamListPanel", "MultiSelectCmdDlg" }));
        QCOMPARE(form->rows, QStringList { "白色60白玻执手锁1||0|||" });
    }
};

QTEST_MAIN(TestFormulaPickers)
#include "tst_formulapickers.moc"
