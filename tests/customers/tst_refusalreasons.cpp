// What the company and master-list windows say when a save or a deletion is refused through no fault of the
// clerk's: a restore running, the row held by another workstation, the row deleted by another, the server lost.

#include "customercategoryform.h"
#include "customerview.h"
#include "manufacturerform.h"
#include "manufacturermodel.h"
#include "refusalroads.h"
#include "regionview.h"
#include "rowtest.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace RefusalRoads;
using RowTest::insert;

namespace {

// Leaves one company and no bank cards. The current name is set to that of the inserted row,
// because the company form is built without being told which company to show.
int makeCompany()
{
    for (const char* table : { "manufacturer", "bank_card" })
        QSqlQuery(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    ManufacturerModel::setCurrentName(QStringLiteral("本公司"));
    return insert("INSERT INTO `manufacturer` (`name`, `code`) VALUES ('本公司', 'BG')");
}

int makeCard()
{
    // Has to come first, as it empties the bank_card table too and would delete a card made
    // earlier. The card refers to its company by name, so both statements must spell it alike.
    makeCompany();
    return insert(
        "INSERT INTO `bank_card` (`bank_name`, `card_num`, `manufacturer`) VALUES ('工行', '6222', '本公司')");
}

// A list view of one row, that row selected.
template <class View> bool selectOnly(View& view)
{
    // Any other count means the set-up went wrong, and row 0 might not be the row meant. Callers
    // turn false into a text in angle brackets, which shows up in place of the window's message.
    if (view.model()->rowCount() != 1)
        return false;
    view.selectRow(0);
    return true;
}

// Each entry is keyed by window and button and holds a function that makes the rows, the table
// concerned, and a function that works the window and returns what it showed. That last function
// calls strike() between opening the window and pressing the button, so the trouble meets the save
// or deletion and not the loading. Where a list of cases follows, it narrows the road to those
// that can occur.
QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    // A company deleted meanwhile is made anew by the save: no gone case.
    r["公司信息: 确定"] = { makeCompany, "manufacturer",
        [](int, const std::function<void()>& strike) {
            ManufacturerForm form;
            form.leTel->setText("123");
            strike();
            return shownBy([&] { form.pbOk->click(); });
        },
        { Restore, Held, Lost } };
    // Adding a card starts without a card row, so there is none to be held or deleted by another:
    // the maker returns -1 in place of an id, and two cases remain.
    r["公司信息: 银行卡 添加"] = { [] {
                                      makeCompany();
                                      return -1;
                                  },
        "bank_card",
        [](int, const std::function<void()>& strike) {
            ManufacturerForm form;
            strike();
            return shownBy([&] { form.tbAdd->click(); });
        },
        { Restore, Lost } };
    r["公司信息: 银行卡 删除"] = { makeCard, "bank_card", [](int, const std::function<void()>& strike) {
                                      ManufacturerForm form;
                                      if (form.view->model()->rowCount() != 1)
                                          return QStringLiteral("<no card shown>");
                                      // The card has to be the current one before strike(), so
                                      // that the click finds a row to delete.
                                      form.view->setCurrentIndex(form.view->model()->index(0, 1));
                                      strike();
                                      return shownBy([&] { form.tbDel->click(); });
                                  } };
    // A card's bank typed over in its cell, stored with the company at 确定.
    r["公司信息: 银行卡 改 确定"] = { makeCard, "bank_card", [](int, const std::function<void()>& strike) {
                                         ManufacturerForm form;
                                         // Shown here, unlike in the other company roads, because
                                         // a cell has to be typed into.
                                         form.show();
                                         if (form.view->model()->rowCount() != 1
                                             || !typeIntoCell(form.view, form.view->model()->index(0, 1), "农行"))
                                             return QStringLiteral("<no card to type into>");
                                         // Comes after the typing, so the changed bank name is
                                         // already waiting in the form when the trouble begins.
                                         strike();
                                         return shownBy([&] { form.pbOk->click(); });
                                     } };
    r["客户类别: 修改 保存"]
        = { onlyRow("customer_category", "INSERT INTO `customer_category` (`name`) VALUES ('零售')"),
              "customer_category", [](int id, const std::function<void()>& strike) {
                  CustomerCategoryForm form;
                  form.load(id);
                  // A name different from the stored 零售 gives the save something to write.
                  commitText(form.leName, QStringLiteral("批发"));
                  strike();
                  return shownBy([&] { form.pbSave->click(); });
              } };
    r["区域: 删除"] = { onlyRow("region", "INSERT INTO `region` (`name`) VALUES ('东区')"), "region",
        [](int, const std::function<void()>& strike) {
            RegionView view;
            if (!selectOnly(view))
                return QStringLiteral("<no region shown>");
            strike();
            // The question before the deletion is answered with yes; otherwise the deletion
            // wouldn't be tried and no refusal could appear.
            return shownBy([&] { view.del(); }, { "是(Y)" });
        } };
    r["客户: 删除"] = { onlyRow("customer", "INSERT INTO `customer` (`name`, `code`) VALUES ('张三', 'K-1')"),
        "customer", [](int, const std::function<void()>& strike) {
            CustomerView view;
            view.showAll();
            // The customer list may still be filling after showAll(), so it is waited for before
            // its rows are counted. The order of the two conditions matters: counted too early,
            // the list could seem empty.
            if (!TestSupport::waitForList(view.model()) || !selectOnly(view))
                return QStringLiteral("<no customer shown>");
            strike();
            return shownBy([&] { view.del(); }, { "是(Y)" });
        } };
    return r;
}

} // namespace

REFUSAL_ROADS_MAIN(roads, nullptr)
