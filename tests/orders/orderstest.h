#pragma once

// Small helpers the order tests share.

#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtTest>

namespace OrdersTest {

// Waits until the list holds the rows of its last search (read on a thread of its own); false when they never
// came.
template <typename View> bool settled(View& view)
{
    return QTest::qWaitFor([&view] { return !view.orderModel()->isReadingRows(); }, 60000);
}

inline bool exec(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql.left(160)), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

inline QVariant scalar(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

inline int rowCount(const QString& table)
{
    return scalar(QString("SELECT COUNT(*) FROM `%1`").arg(table)).toInt();
}

// Empties the tables an order test writes.
inline void clearOrders()
{
    for (const char* table : { "order", "order_delete", "order_code_serial", "order_item", "door", "door_ext",
             "out_item", "ext_cost", "pay", "manufacturer", "customer" })
        exec(QString("DELETE FROM `%1`").arg(table));
}

// One order row written directly, as another workstation would have stored it.
inline int insertOrder(const QString& code, const QString& customer, const QString& date, double sum = 0,
    double get = 0, double cut = 0, const QString& user = QString(), const QString& print = QString())
{
    QSqlQuery q;
    q.prepare("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, `money_cut`, "
              "`pay_status`, `process_status`, `user`, `print`) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, ?)");
    q.addBindValue(code);
    q.addBindValue(customer);
    q.addBindValue(date);
    q.addBindValue(sum);
    q.addBindValue(get);
    q.addBindValue(cut);
    q.addBindValue(user);
    q.addBindValue(print);
    if (!q.exec()) {
        qWarning("insert order: %s", qPrintable(q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toInt();
}

// An account of a role holding exactly these privilege names.
inline void addAccount(const QString& name, const QStringList& privileges)
{
    const QString role = name + "_role";
    exec(QString("DELETE FROM `privilege` WHERE `role_id` IN (SELECT `id` FROM `role` WHERE `role` = '%1')").arg(role));
    exec(QString("DELETE FROM `role` WHERE `role` = '%1'").arg(role));
    exec(QString("DELETE FROM `user` WHERE `username` = '%1'").arg(name));
    exec(QString("INSERT INTO `role` (`role`) VALUES ('%1')").arg(role));
    const int roleId = scalar(QString("SELECT `id` FROM `role` WHERE `role` = '%1'").arg(role)).toInt();
    for (const QString& p : privileges) {
        QSqlQuery q;
        q.prepare("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)");
        q.addBindValue(roleId);
        q.addBindValue(p);
        q.exec();
    }
    exec(QString("INSERT INTO `user` (`username`, `role`) VALUES ('%1', '%2')").arg(name, role));
}

}
