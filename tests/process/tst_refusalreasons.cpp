// What the workers' and steps' definitions say when a save or a deletion is refused through no fault of the clerk's: a
// restore running, the row held by another workstation, the row deleted by another, the server lost.

#include "refusalroads.h"
#include "rowtest.h"
#include "stepdefineform.h"
#include "usermodel.h"
#include "workerview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace RefusalRoads;
using RowTest::exec;
using RowTest::insert;

namespace {

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["员工: 添加"] = { [] { return -1; }, "worker",
        [](int, const std::function<void()>& strike) {
            WorkerView view;
            strike();
            return shownBy([&] { view.add(); });
        },
        { Restore, Lost } };
    r["员工: 删除"] = { [] {
                           exec("DELETE FROM `worker`");
                           return insert("INSERT INTO `worker` (`name`) VALUES ('李四')");
                       },
        "worker",
        [](int, const std::function<void()>& strike) {
            WorkerView view;
            if (view.model()->rowCount() != 1)
                return QStringLiteral("<no worker shown>");
            view.selectRow(0);
            strike();
            return shownBy([&] { view.del(); }, { "是(Y)" });
        } };
    r["加工环节定义: 保存"] = { [] {
                                   exec("DELETE FROM `step_define`");
                                   return insert("INSERT INTO `step_define` (`step_name`, `price`) VALUES ('切割', 3)");
                               },
        "step_define",
        [](int id, const std::function<void()>& strike) {
            StepDefineForm form;
            form.load(id);
            form.findChild<QLineEdit*>("lePrice")->setText("4");
            strike();
            return shownBy([&] { form.findChild<QPushButton*>("pbSave")->click(); });
        } };
    return r;
}

} // namespace

class TestRefusalReasons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void windowSaysWhy_data() { addRows(roads()); }
    void windowSaysWhy()
    {
        QFETCH(QString, road);
        QFETCH(int, refusal);
        check(roads(), road, Refusal(refusal));
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasons.moc"
