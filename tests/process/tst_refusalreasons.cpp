// What the workers' and steps' definitions say when a save or a deletion is refused through no fault of the clerk's: a
// restore running, the row held by another workstation, the row deleted by another, the server lost.

#include "refusalroads.h"
#include "rowtest.h"
#include "stepdefineform.h"
#include "usermodel.h"
#include "workerdlg.h"
#include "workerview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlTableModel>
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
    r["员工: 删除"] = { onlyRow("worker", "INSERT INTO `worker` (`name`) VALUES ('李四')"), "worker",
        [](int, const std::function<void()>& strike) {
            WorkerView view;
            if (view.model()->rowCount() != 1)
                return QStringLiteral("<no worker shown>");
            view.selectRow(0);
            strike();
            return shownBy([&] { view.del(); }, { "是(Y)" });
        } };
    // A name typed over in its cell, stored at 确定.
    r["员工: 改名 确定"] = { onlyRow("worker", "INSERT INTO `worker` (`name`) VALUES ('李四')"), "worker",
        [](int, const std::function<void()>& strike) {
            WorkerDlg dlg;
            dlg.show();
            auto* list = dlg.findChild<WorkerView*>();
            auto* workers = list ? qobject_cast<QSqlTableModel*>(list->model()) : nullptr;
            if (!workers || workers->rowCount() != 1
                || !typeIntoCell(list, workers->index(0, workers->fieldIndex("name")), QStringLiteral("王五")))
                return QStringLiteral("<no worker to type into>");
            strike();
            return shownBy([&] { dlg.findChild<QPushButton*>("pbOk")->click(); });
        } };
    r["加工环节定义: 保存"]
        = { onlyRow("step_define", "INSERT INTO `step_define` (`step_name`, `price`) VALUES ('切割', 3)"),
              "step_define", [](int id, const std::function<void()>& strike) {
                  StepDefineForm form;
                  form.load(id);
                  form.findChild<QLineEdit*>("lePrice")->setText("4");
                  strike();
                  return shownBy([&] { form.findChild<QPushButton*>("pbSave")->click(); });
              } };
    return r;
}

} // namespace

REFUSAL_ROADS_MAIN(roads, nullptr)
