/*
 * Prepares rows through plain SQL, so a test starts from known orders and accounts without driving
 * the dialogs. The id that addOrder returns is the key by which money and the tests find the order
 * again. Accounts and roles are not among the tables clearTables empties, so addAccount first
 * removes what an earlier run left under the same names.
 */
#pragma once

// Small helpers the payment, delivery and statistics tests share.

#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QtTest>

namespace DeliveryTest {

using RowTest::exec;
using RowTest::insert;
using RowTest::scalar;

inline void clearTables()
{
    for (const char* table : { "order", "order_item", "out_item", "ext_cost", "pay", "delivery", "customer",
             "delivery_company", "param_list" })
        exec(QString("DELETE FROM `%1`").arg(table));
}

inline int addOrder(const QString& code, double sum, double cut = 0, const QString& customer = "张三",
    const QDate& date = QDate(2024, 3, 5))
{
    // The total is what the order's lines add up to, so a recompute keeps it.
    const int id = insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, "
                          "`money_cut`, `pay_status`, `process_status`, `user`) VALUES (?, ?, ?, ?, 0, ?, 0, 0, ?)",
        { code, customer, date, sum, cut, UserModel::superUserName() });
    // An order of sum 0 gets no line, so total and lines agree there too. The cut is stored beside
    // the total and not taken off it.
    if (sum != 0)
        exec("INSERT INTO `order_item` (`order_id`, `money`) VALUES (?, ?)", { id, sum });
    return id;
}

inline double money(int orderId, const char* column)
{
    // The column name is pasted in because a placeholder can stand for a value only.
    return scalar(QString("SELECT `%1` FROM `order` WHERE `id` = ?").arg(column), { orderId }).toDouble();
}

inline void loginAs(const QString& name)
{
    UserModel::currentUser()->loadByName(name);
}

// An account of a role holding exactly these privilege names.
inline void addAccount(const QString& name, const QStringList& privileges)
{
    const QString role = name + "_role";
    exec("DELETE FROM `user` WHERE `username` = ?", { name });
    exec("DELETE FROM `role` WHERE `role` = ?", { role });
    const int roleId = insert("INSERT INTO `role` (`role`) VALUES (?)", { role });
    for (const QString& p : privileges)
        exec("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)", { roleId, p });
    exec("INSERT INTO `user` (`username`, `role`) VALUES (?, ?)", { name, role });
}

}
