// What the fax list says when a deletion is refused through no fault of the clerk's: a restore running, the fax's
// row held by another workstation, the row deleted by another, the server lost.

#include "messagemodel.h"
#include "messageview.h"
#include "refusalroads.h"
#include "rowtest.h"
#include "testsupport.h"

#include <QtTest>

using namespace RefusalRoads;
using RowTest::exec;
using RowTest::insert;

namespace {

int makeFax(bool trashed)
{
    exec("DELETE FROM `message`");
    return insert("INSERT INTO `message` (`title`, `fax_num`, `message_type`, `finish_time`, `is_trash`) "
                  "VALUES ('传真', '1', ?, NOW(), ?)",
        { MessageModel::inboxType(), trashed ? QVariant(MessageModel::trashMark()) : QVariant() });
}

// The list of the box with its one fax selected, the refusal made, and 删除 answered.
QString deleteIn(bool trash, const std::function<void()>& strike)
{
    MessageView view;
    view.filterByDate(QDate::currentDate());
    trash ? view.showTrash() : view.showInbox();
    if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
        return QStringLiteral("<no fax shown>");
    view.selectRow(0);
    strike();
    return shownBy([&] { view.delFax(); }, { "Yes" });
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["传真: 删除 放入垃圾箱"] = { [] { return makeFax(false); }, "message",
        [](int, const std::function<void()>& strike) { return deleteIn(false, strike); } };
    r["传真: 删除 彻底删除"] = { [] { return makeFax(true); }, "message",
        [](int, const std::function<void()>& strike) { return deleteIn(true, strike); } };
    return r;
}

// What the program sets up after the database.
void setUp()
{
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
}

} // namespace

REFUSAL_ROADS_MAIN(roads, setUp)
