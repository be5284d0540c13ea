/*
 * Gives each test a known starting state: tables are emptied, a user is put in place, and an
 * order, its lines and their steps are inserted. Ids link the rows: what addOrder returns goes
 * into addLine, and a line's id goes into Step::line before addStep. After the code under test has
 * run, finishState sums up a step and its log rows as one string to compare.
 */
#pragma once

// Rows and logins the production window tests share.

#include "rowtest.h"
#include "usermodel.h"

#include <QDateTime>
#include <QStringList>

namespace ProcessTest {

using namespace RowTest;

// Privileges are assigned after the login, so they replace whatever list it left. An empty
// argument becomes one unrelated name, so the list is never empty.
inline void loginWith(const QStringList& privileges)
{
    UserModel* user = UserModel::currentUser();
    user->loginWithoutAccount(QStringLiteral("tester"));
    user->privileges = privileges.isEmpty() ? QStringList { QStringLiteral("无关权限") } : privileges;
}

inline void loginAsSuperUser()
{
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
}

inline bool clearTables()
{
    // Stops at the first failed DELETE; tables earlier in the list stay emptied. The backticks are
    // needed because order is an SQL keyword.
    for (const char* t : { "step_define", "step_item", "make_log", "order_item", "order", "worker" })
        if (!exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(t))))
            return false;
    return true;
}

inline int addOrder(const QString& code, const QString& customer)
{
    return insert("INSERT INTO `order` (`code`, `customer`, `process_status`) VALUES (?, ?, 0)", { code, customer });
}

inline int addLine(int orderId, const QString& name, const QString& code = QString(), const QString& spec = QString(),
    const QString& color = QString())
{
    return insert("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `color`) VALUES (?, ?, ?, ?, ?)",
        { orderId, name, code, spec, color });
}

struct Step {
    int line = 0;
    QString name = QStringLiteral("下料");
    QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    QDateTime end;
    double quantity = 1;
    double price = 2;
    // Stored as given, not computed: a test that sets quantity to 3 must set money to 6 itself.
    double money = 2;
    QString orderCode = QStringLiteral("DD-1");
    QString customer = QStringLiteral("张三");
    QString itemName = QStringLiteral("门");
    QString worker;
    QString status = QStringLiteral("未分配");
    int flag = -1;
};

inline int addStep(const Step& s)
{
    // An invalid start or end is bound as a null QDateTime, so a default Step has no end time.
    return insert("INSERT INTO `step_item` (`order_item_id`, `name`, `worker`, `start_time`, `end_time`, `quantity`, "
                  "`price`, `money`, `order_code`, `customer`, `item_name`, `status`, `finish_flag`) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { s.line, s.name, s.worker, s.start.isValid() ? QVariant(s.start) : QVariant(QMetaType(QMetaType::QDateTime)),
            s.end.isValid() ? QVariant(s.end) : QVariant(QMetaType(QMetaType::QDateTime)), s.quantity, s.price, s.money,
            s.orderCode, s.customer, s.itemName, s.status, s.flag });
}

// A step's stored end time (empty when NULL), finish flag and the finish dates of its log rows.
inline QString finishState(int stepId)
{
    QSqlQuery q = query("SELECT `end_time` IS NULL, `finish_flag` FROM `step_item` WHERE `id` = ?", { stepId });
    if (!q.next())
        return QStringLiteral("gone");
    // A default step without log rows gives "open/-1"; an ended one with flag 1 and one undated
    // log row gives "ended/1/-".
    QString out = (q.value(0).toInt() ? QStringLiteral("open") : QStringLiteral("ended")) + QLatin1Char('/')
        + q.value(1).toString();
    QSqlQuery logs = query("SELECT `finish_date` FROM `make_log` WHERE `step_item_id` = ? ORDER BY `id`", { stepId });
    while (logs.next())
        out += QLatin1Char('/')
            + (logs.value(0).isNull() ? QStringLiteral("-") : logs.value(0).toDate().toString(Qt::ISODate));
    return out;
}
}
