/*
 * Builds the production forms one by one and compares what each carries against a table: its
 * object name, its window title, and the named children with their texts. The table and the map of
 * factories in objectNames() are tied by the form's name, so a form added to one needs its entry
 * in the other. Two further tests build the panels directly to check the initial state of the
 * search panel and the wording of buttons that show an icon only. The database and the super
 * user's login are prepared once, before the first form is constructed.
 */
#include "makegivedlg.h"
#include "makelogdlg.h"
#include "processtest.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "stepdefinedlg.h"
#include "stepdefineform.h"
#include "stepitemform.h"
#include "stepitempanel.h"
#include "testsupport.h"
#include "workerdlg.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace ProcessTest;

// The production forms carry the object names, titles and texts their classes and users rely on.
class TestProcessForms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        // QVERIFY2 returns from the function when it fails, so the login is not tried without a
        // database.
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        loginAsSuperUser();
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // Each row gives the form's name, which is both the key of its factory and the expected object
    // name, then its title and its children. A child written as "tbAdd" must only exist; one
    // written as "pbClose=关闭" must also show exactly that text, with its mnemonic such as (&C)
    // where there is one.
    void objectNames_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("widgets");
        QTest::newRow("WorkerDlg") << "WorkerDlg"
                                   << "员工列表"
                                   << QStringList { "groupBox", "view", "tbAdd", "tbDel", "label", "leKeywords",
                                          "pbShowAll= 显示全部(&A)", "cbEdit=双击进行编辑", "pbOk=确定(&O)" };
        QTest::newRow("StepDefineDlg") << "StepDefineDlg"
                                       << "加工环节定义"
                                       << QStringList { "label", "groupBox", "view", "tbAdd=添加(&A)",
                                              "tbEdit=编辑(&E)", "tbDel=删除(&D)", "pbClose=关闭" };
        QTest::newRow("StepDefineForm") << "StepDefineForm"
                                        << "添加生产环节"
                                        << QStringList { "label_6", "groupBox_2", "leStepName", "cbMeasure", "cbUnit",
                                               "lePrice", "leWorker", "tbBrowseWorker=...", "pbSave=保存(&S)",
                                               "pbClose=关闭(&C)" };
        QTest::newRow("StepItemForm") << "StepItemForm"
                                      << "加工环节"
                                      << QStringList { "cbStepName", "tbBrowseStepName", "leWorker", "tbBrowseWorker",
                                             "dteStart", "dteEnd", "leQuantity", "cbUnit", "lePrice", "leMoney",
                                             "cbMeasure", "leOrderCode", "leCustomer", "leItemName", "leItemCode",
                                             "leSize", "leColor", "teNote", "pbSave=保存(&S)", "pbCancel=取消(&C)" };
        // The title ends in a space, and the comparison is exact, so the space must stay here and
        // in the form alike.
        QTest::newRow("StepItemPanel") << "StepItemPanel"
                                       << "加工环节 "
                                       << QStringList { "dockWidgetContents", "view", "tbStepDefine=设置",
                                              "tbJobAssign=批量工作分配...", "label", "tbAdd", "tbEdit", "tbDel" };
        QTest::newRow("MakeGiveDlg") << "MakeGiveDlg"
                                     << "加工分配"
                                     << QStringList { "lCurrentStepLabel=当前环节", "lCurrentStep", "label_2=分配时间",
                                            "deAssign", "pbClose=取消", "gbFrom", "twFrom", "tbDelFrom=删除",
                                            "gbAssign", "label_4=分配", "tbGive", "label_5=撤回", "tbBack", "gbTo",
                                            "twTo", "pbSave=保存到分配记录", "pbViewLog=查看分配记录" };
        QTest::newRow("MakeLogDlg") << "MakeLogDlg"
                                    << "工作分配历史记录"
                                    << QStringList { "tbDown=下移", "tbUp=上移", "tbBreak=插入空行", "tbDel=删除行",
                                           "tbExcel=导出Excel", "tbPrint=打印", "tbClose=关闭", "view",
                                           "label=按分配时间", "tbPrev=前", "deNav", "tbNext=后", "tbToday=今",
                                           "label_2=时间范围", "deFrom", "label_3=到", "deTo", "label_4=关键字",
                                           "leKeyword", "tbSearch=搜索" };
        QTest::newRow("StaMake") << "StaMake"
                                 << "批量工作分配"
                                 << QStringList { "label=按登记时间浏览", "tbPrev=前", "deNav", "tbNext=后",
                                        "tbToday=今", "cbDayScop", "lDayScope=几天数据", "pbFilter=搜索筛选(&F)",
                                        "tbMakeGive=工作分配", "tbMakeLog=查看对应的分配记录", "tbExcel=导出Excel",
                                        "tbPrint=打印", "tbClose=关闭", "view", "label_4=数量小计(平方或件)：",
                                        "lQuantitySum", "label_5=金额小计(元)：", "lMoneySum", "tbEdit=编辑",
                                        "tbDel=删除(&D)", "label_2" };
        // The panel is built without its window here, so both total labels still hold the xx of
        // the form.
        QTest::newRow("StaMakeSearchPanel")
            << "StaMakeSearchPanel"
            << "搜索"
            << QStringList { "rbStart=登记时间", "rbEnd=完成时间", "label_2=几天", "cbDayCount", "label_6=从",
                   "dteFrom", "label_5=至", "dteTo", "cboxWorker=加工人员", "cbWorker", "cboxStep=加工环节",
                   "cbStepName", "label_9=金额小计", "lMoney=xx", "label_8=数量小计", "lQuantity=xx", "label_3=关键字",
                   "leSearch", "tbSearch=搜索", "cbSearchNow=立即搜索", "tbShowAll=显示所有登记" };
    }
    void objectNames()
    {
        QFETCH(QString, form);
        QFETCH(QString, title);
        QFETCH(QStringList, widgets);
        // Functions rather than ready forms, so that a row constructs its own form and no other. A
        // name without an entry yields an empty std::function, and calling that throws.
        const QHash<QString, std::function<QWidget*()>> make {
            { "WorkerDlg", [] { return new WorkerDlg; } },
            { "StepDefineDlg", [] { return new StepDefineDlg; } },
            { "StepDefineForm", [] { return new StepDefineForm; } },
            { "StepItemForm", [] { return new StepItemForm; } },
            { "StepItemPanel", [] { return new StepItemPanel; } },
            { "MakeGiveDlg", [] { return new MakeGiveDlg; } },
            { "MakeLogDlg", [] { return new MakeLogDlg; } },
            { "StaMake", [] { return new StaMake; } },
            { "StaMakeSearchPanel", [] { return new StaMakeSearchPanel; } },
        };
        // Owned here, so the form is also deleted when a failed comparison returns early.
        std::unique_ptr<QWidget> w(make.value(form)());
        QCOMPARE(w->objectName(), form);
        QCOMPARE(w->windowTitle(), title);
        for (const QString& entry : widgets) {
            // The part before the first equals sign: "tbDel=删除(&D)" gives "tbDel", and an entry
            // without the sign gives itself whole.
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            // The search goes through all levels of children and takes any widget class, so moving
            // a widget into another group box does not fail the test, while renaming it does.
            QWidget* child = w->findChild<QWidget*>(name);
            QVERIFY2(child, qPrintable(name));
            if (!entry.contains(QLatin1Char('=')))
                continue;
            // Takes everything after the first equals sign, so a text with such a sign of its own
            // would stay whole.
            const QString text = entry.section(QLatin1Char('='), 1);
            // Read as a property because labels, buttons and line edits share no base class with a
            // text() method. A widget without that property gives an empty string and fails
            // against any text expected.
            QCOMPARE(child->property("text").toString(), text);
        }
    }

    void dayCountList()
    {
        StaMakeSearchPanel panel;
        QStringList items;
        for (int i = 0; i < panel.cbDayCount->count(); ++i)
            items << panel.cbDayCount->itemText(i);
        // The order counts as well as the values: 1 to 15 without a gap, then 30, 60 and 90, which
        // makes 18 entries.
        QCOMPARE(items,
            (QStringList {
                "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "30", "60", "90" }));
        QCOMPARE(panel.cbDayCount->currentIndex(), 0);
        // An index of -1 means that no worker is chosen, as opposed to the first one in the list.
        QCOMPARE(panel.cbWorker->currentIndex(), -1);
        QVERIFY(!panel.cbWorker->isEnabled() && !panel.cbStepName->isEnabled());
        QVERIFY(panel.rbStart->isChecked());
    }

    void toolTipsOfIconButtons()
    {
        StepItemPanel panel;
        QCOMPARE(panel.tbAdd->toolTip(), QStringLiteral("添加"));
        QCOMPARE(panel.tbEdit->toolTip(), QStringLiteral("编辑"));
        QCOMPARE(panel.tbDel->toolTip(), QStringLiteral("删除"));
        // With no text on the button, the tooltip is what tells the user in words what it does.
        QVERIFY(panel.tbAdd->text().isEmpty());
        MakeGiveDlg give;
        QCOMPARE(give.tbGive->toolTip(), QStringLiteral("分配"));
        QCOMPARE(give.tbBack->toolTip(), QStringLiteral("撤回"));
        // The cap in pixels keeps the column of the two arrow-like buttons narrow between the
        // lists on either side.
        QCOMPARE(give.gbAssign->maximumWidth(), 60);
    }
};

QTEST_MAIN(TestProcessForms)
#include "tst_processforms.moc"
