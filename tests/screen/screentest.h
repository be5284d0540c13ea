#pragma once

// What the screen program's tests share: order items in production with their steps.

#include "rowtest.h"
#include "screenview.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QVariant>

namespace ScreenTest {

// Waits until the page of the view's last turn is on the screen: a turn is built on the view's own thread.
inline bool turned(const workshop::ScreenView& view)
{
    return QTest::qWaitFor([&view] { return !view.isTurning(); }, 60000);
}

// Empties the tables a page is built from.
inline bool clearProduction()
{
    for (const char* table : { "step_item", "order_item" }) {
        if (!RowTest::exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table))))
            return false;
    }
    return true;
}

// An order line; returns its id.
inline int addItem(const QString& code, const QString& name = QStringLiteral("平开窗"))
{
    return RowTest::insert(QStringLiteral("INSERT INTO `order_item` (`order_id`, `order_code`, `customer`, `name`, "
                                          "`code`, `spec`) VALUES (1, ?, '张三', ?, 'K-1', '1200x1500')"),
        { code, name });
}

// A production step of a line: finished at end when end is valid, open otherwise.
inline int addStep(int itemId, const QString& name, const QDateTime& end = QDateTime())
{
    return RowTest::insert(
        QStringLiteral("INSERT INTO `step_item` (`order_item_id`, `name`, `end_time`) VALUES (?, ?, ?)"),
        { itemId, name, end.isValid() ? QVariant(end) : QVariant(QMetaType::fromType<QDateTime>()) });
}

// count lines in production (each with an open step "下料"), oldest first; their ids in that order.
inline QList<int> addItemsInProduction(int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        const int id = addItem(QStringLiteral("DD-%1").arg(i + 1));
        addStep(id, QStringLiteral("下料"));
        ids << id;
    }
    return ids;
}

// Finishes every step of the line.
inline bool finishItem(int itemId)
{
    return RowTest::exec(
        QStringLiteral("UPDATE `step_item` SET `end_time` = NOW() WHERE `order_item_id` = ?"), { itemId });
}

// The statements this connection has sent so far (the SHOW that reads it counts once).
inline qlonglong questions(const QSqlDatabase& db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")) || !q.next())
        return -1;
    return q.value(1).toLongLong();
}

}
