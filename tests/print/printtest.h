#pragma once

// Orders, lines and cutting lists written directly for the print tests, and an order line service as the
// main window installs it.

#include "faxhandover.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "orderitemrow.h"
#include "printforms.h"
#include "testsupport.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <QtTest>

#include <ctime>

namespace PrintTest {

// How long this thread went without handling its events: the longest stretch between two ticks of a timer
// on it, in the thread's own processor time, so that a busy machine (which gives the thread less time, not
// more work) lengthens nothing.
class BusyMeter : public QObject {
public:
    BusyMeter()
    {
        last = now();
        connect(&timer, &QTimer::timeout, this, [this] {
            const double t = now();
            longest = qMax(longest, t - last);
            last = t;
            ++ticks;
        });
        timer.start(10);
    }
    // Milliseconds.
    double longest = 0;
    int ticks = 0;

    // This thread's processor time in milliseconds.
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    }
    // Keeps this thread working for that many milliseconds of its own processor time.
    static void work(double milliseconds)
    {
        const double end = now() + milliseconds;
        while (now() < end) { }
    }

private:
    QTimer timer;
    double last = 0;
};

// Clicks 停止 on the progress dialog of a run under owner, as the user does: the dialog comes up after its own
// delay, so this waits for it. False when it never came. A message that follows is closed by its default
// button.
inline bool clickStop(QObject* owner)
{
    auto* progress = owner->findChild<QProgressDialog*>();
    QPushButton* stop = progress ? progress->findChild<QPushButton*>() : nullptr;
    if (!stop || !QTest::qWaitFor([&] { return stop->isVisible(); }, 60000))
        return false;
    DialogAnswer::pressDefault();
    QTest::mouseClick(stop, Qt::LeftButton);
    return true;
}

// Stands in for the fax module: keeps what a window handed over.
class RecordingFax : public FaxHandOver {
public:
    QStringList messages;
    QString number;
    QString file;
    int sent = 0;
    // What the window asked to run once the fax module takes the file.
    std::function<void()> taken;
    void showExtMessage(const QString& text) override { messages << text; }
    QPushButton* button() override { return nullptr; }
    void sendFaxFile(const QString& faxNumber, const QString& fileName, std::function<void()> whenTaken) override
    {
        number = faxNumber;
        file = fileName;
        taken = std::move(whenTaken);
        ++sent;
    }
};

using EntryLines = OrderItemModelService;

inline QVariant insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql.left(120)), qPrintable(q.lastError().text()));
        return QVariant();
    }
    return q.lastInsertId();
}

inline QVariant scalar(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

inline void clearAll()
{
    for (const char* table : { "order", "order_item", "door", "door_ext", "out_item", "ext_cost", "pay", "customer",
             "manufacturer", "print", "parameter", "bank_card", "order_item_label", "delivery" })
        TestSupport::exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
}

inline int addOrder(const QString& code, const QString& customer, double sum = 0, double get = 0, double cut = 0,
    const QString& note = QString())
{
    return insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `due_date`, `money_sum`, `money_get`, "
                  "`money_cut`, `pay_status`, `process_status`, `note`) VALUES (?, ?, '2026-03-01', '2026-03-10', ?, "
                  "?, ?, 0, 0, ?)",
        { code, customer, sum, get, cut, note })
        .toInt();
}

inline int addLine(int orderId, const QString& name, const QString& code = QStringLiteral("C"), double money = 100,
    double quantity = 1)
{
    const QString orderCode
        = scalar(QStringLiteral("SELECT `code` FROM `order` WHERE `id` = %1").arg(orderId)).toString();
    const QString customer
        = scalar(QStringLiteral("SELECT `customer` FROM `order` WHERE `id` = %1").arg(orderId)).toString();
    return insert("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `description`, `quantity`, `unit`, "
                  "`price`, `money`, `back`, `order_code`, `customer`, `color`) VALUES (?, ?, ?, '900*2100', ?, ?, "
                  "'樘', ?, ?, 0, ?, ?, '白')",
        { orderId, name, code, name + QStringLiteral(" 描述"), quantity, money / quantity, money, orderCode, customer })
        .toInt();
}

inline void addDoor(int lineId, const QString& color = QStringLiteral("白"))
{
    const int doorId = insert("INSERT INTO `door` (`order_item_id`, `width`, `height`, `count`, `product_size`, "
                              "`design_id`) VALUES (?, 900, 2100, 1, '900x2100', 1)",
        { lineId })
                           .toInt();
    insert("INSERT INTO `door_ext` (`door_id`, `color`) VALUES (?, ?)", { doorId, color });
}

inline void addRow(
    int lineId, const QString& name, const QString& size, int count, double area = 1, const QString& note = QString())
{
    insert("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, `total`, `note`) VALUES (?, ?, "
           "?, ?, ?, ?, ?)",
        { lineId, name, size, area, count, area * count, note });
}

inline void addCustomer(const QString& name, const QString& telephone, const QString& fax = QString(),
    const QString& category = QString(), const QString& address = QStringLiteral("长安路1号"))
{
    insert("INSERT INTO `customer` (`name`, `telephone`, `fax`, `category`, `address`, `linkman`) VALUES (?, ?, ?, ?, "
           "?, '王')",
        { name, telephone, fax, category, address });
}

// Replaces a template of the test's program folder.
inline void writeDesign(const QString& name, const QString& text)
{
    QFile file(PrintForms::designDir() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}
}
