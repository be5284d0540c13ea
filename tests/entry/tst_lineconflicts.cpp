/*
 * Checks against a MySQL database that OrderEntrySave::saveLine copes with rows that changed after
 * a line was loaded. The tests store a fresh line with storedLine(), load it into a second
 * OrderItemModel, in the conflict cases change its rows through otherWrites(), then save and read
 * the tables back with scalar(). Edits to the line and its door travel in the model itself, while
 * cutting-list edits travel in the rowEdits and rowSeen maps of LineSave. The second connection
 * and order 7 are made once in initTestCase() and shared by the tests.
 */
#include "doorextmodel.h"
#include "doormodel.h"
#include "globalparam.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "outitemmodel.h"
#include "rowtest.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace RowTest;

namespace {
// The other workstation: a connection of its own to the same database.
bool otherWrites(const QString& sql, const QVariantList& values = {})
{
    // Looked up by name, so initTestCase() must have added the connection first. It is a session
    // apart from the default connection, and a model already loaded there keeps its old values.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("other_workstation"));
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    // The QVERIFY around a call shows only the failed expression, so the statement and the
    // server's error are logged here.
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}
}

// An order line, its door and its cutting-list rows edited on two workstations: a save writes only
// what its user changed, refuses a field the other one changed meanwhile (naming it and its stored
// value), and says so when the other one deleted the line.
class TestLineConflicts : public QObject {
    Q_OBJECT

    int storedLine()
    {
        // The id -1 marks a line not stored yet; save() gives it the id returned at the end. The
        // tests rely on these values as the state before any edit: price 190, door width 900, door
        // count 2. The money is 2 * 190 = 380.
        OrderItemModel line(-1);
        line.order_id = 7;
        line.name = QStringLiteral("平开门");
        line.description = QStringLiteral("白色");
        line.quantity = 2;
        line.price = 190;
        line.money = 380;
        line.door()->count = 2;
        line.door()->width = 900;
        line.door()->setColor(QStringLiteral("白"));
        if (!line.save())
            return -1;
        // Added after the line is saved, because the tests find this row through the line's id in
        // `order_item_id`. Its count 1 and its note are the values later passed as rowSeen.
        auto* row = new OutItemModel(-1);
        row->name = QStringLiteral("边框");
        row->count = 1;
        row->note = QStringLiteral("原备注");
        if (!line.addOutItem(row))
            return -1;
        return line.id;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        reloadGlobalParameters();
        // Set after the reload, so it holds whatever the reload put there.
        g_auto_inventory_stock_out = false;
        // The order the lines belong to.
        QVERIFY(
            RowTest::exec("INSERT INTO `order` (`id`, `code`, `customer`, `money_cut`) VALUES (7, 'C-7', '张三', 0)"));
        // The connection needs a name of its own: adding it without one would replace the default
        // connection.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("other_workstation"));
        other.setHostName(TestDb::host());
        other.setPort(TestDb::port());
        other.setUserName(TestDb::user());
        other.setPassword(TestDb::password());
        other.setDatabaseName(TestDb::database());
        QVERIFY(other.open());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void lineEditsOnTwoWorkstations_data()
    {
        // `price` and `description` are the stored values expected after the save, not inputs.
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("description");
        QTest::newRow("other fields: both kept") << "price"
                                                 << "description" << true << QString() << "200"
                                                 << "我的描述";
        // Loaded at 190, stored as 200 by the other side, set to 180 here: the save must fail,
        // quote 200 and leave both the price and the description as stored.
        QTest::newRow("the same field: refused with its stored value") << "price"
                                                                       << "price" << false << "“单价”已保存的值:200"
                                                                       << "200"
                                                                       << "白色";
        // The null price tells the test that no row is left to read back.
        QTest::newRow("deleted meanwhile")
            << "delete"
            << "description" << false << "该产品已被其他用户删除" << QString() << QString();
    }
    void lineEditsOnTwoWorkstations()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        QFETCH(QString, price);
        QFETCH(QString, description);
        const int id = storedLine();
        QVERIFY(id > 0);
        // Loaded here before the other workstation saves.
        OrderItemModel line(id);
        // The model above still holds price 190 after either statement, which is what makes its
        // later save a conflict or a merge.
        if (theirs == "delete")
            QVERIFY(otherWrites(QStringLiteral("DELETE FROM `order_item` WHERE `id` = ?"), { id }));
        else
            QVERIFY(otherWrites(QStringLiteral("UPDATE `order_item` SET `price` = 200 WHERE `id` = ?"), { id }));
        if (mine == "price")
            line.price = 180;
        else
            line.description = QStringLiteral("我的描述");

        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = id;
        QString error;
        QCOMPARE(OrderEntrySave::saveLine(save, &error), saved);
        // For the row that saves, the message is null, and any string contains a null one; the
        // text matters only for refusals.
        QVERIFY2(error.contains(message), qPrintable(error));
        if (!price.isNull()) {
            QCOMPARE(scalar(QStringLiteral("SELECT `price` FROM `order_item` WHERE `id` = ?"), { id }).toDouble(),
                price.toDouble());
            QCOMPARE(scalar(QStringLiteral("SELECT `description` FROM `order_item` WHERE `id` = ?"), { id }).toString(),
                description);
        }
    }

    void typedRowCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("saved");
        // The bound's own edge: the least negative count beside a larger one, and nothing at all.
        QTest::newRow("minus one") << -1 << false;
        QTest::newRow("minus two") << -2 << false;
        QTest::newRow("zero") << 0 << true;
    }

    // A count typed into the cutting list below nothing is refused naming the row, and nothing is written.
    void typedRowCount()
    {
        QFETCH(int, count);
        QFETCH(bool, saved);
        const int id = storedLine();
        QVERIFY(id > 0);
        OrderItemModel line(id);
        const int rowId
            = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ?"), { id }).toInt();
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = id;
        // Both maps are keyed by row id, then by column name: rowEdits holds the new value,
        // rowSeen the value the user had in front of him. Here 1 matches the stored count, so a
        // refusal can only come from the count itself.
        save.rowEdits[rowId].insert(QStringLiteral("count"), count);
        save.rowSeen[rowId].insert(QStringLiteral("count"), 1);
        QString error;
        QCOMPARE(OrderEntrySave::saveLine(save, &error), saved);
        if (!saved)
            QVERIFY2(error.contains(QStringLiteral("下料单第1行“边框”的数量是负数:%1").arg(count)), qPrintable(error));
        // A refused count must leave the 1 that storedLine() wrote.
        QCOMPARE(scalar(QStringLiteral("SELECT `count` FROM `out_item` WHERE `id` = ?"), { rowId }).toInt(),
            saved ? count : 1);
    }

    void doorAndRowEditsOnTwoWorkstations()
    {
        const int id = storedLine();
        QVERIFY(id > 0);
        OrderItemModel line(id);
        const int rowId
            = scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ?"), { id }).toInt();
        // The door was loaded with width 900, so from here on the model and the table disagree on
        // a field the user has not touched.
        QVERIFY(otherWrites(QStringLiteral("UPDATE `door` SET `width` = 1000 WHERE `order_item_id` = ?"), { id }));
        QVERIFY(otherWrites(QStringLiteral("UPDATE `out_item` SET `note` = '他的备注' WHERE `id` = ?"), { rowId }));

        // Fields the other workstation did not touch are written, its own stay.
        line.door()->count = 3;
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = id;
        save.rowEdits[rowId].insert(QStringLiteral("count"), 5);
        save.rowSeen[rowId].insert(QStringLiteral("count"), 1);
        QString error;
        QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT `width` FROM `door` WHERE `order_item_id` = ?"), { id }).toInt(), 1000);
        QCOMPARE(scalar(QStringLiteral("SELECT `count` FROM `door` WHERE `order_item_id` = ?"), { id }).toInt(), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `id` = ?"), { rowId }).toString(),
            QStringLiteral("他的备注"));
        QCOMPARE(scalar(QStringLiteral("SELECT `count` FROM `out_item` WHERE `id` = ?"), { rowId }).toInt(), 5);

        // The same fields: refused, named with what is stored, nothing of the save written.
        line.door()->width = 1200;
        // A valid change to the line, sent along with the conflicting door width, shows whether
        // the save is all or nothing.
        line.price = 230;
        // The count edit was already written: sent again with 1 as its seen value, it would no
        // longer match the stored 5.
        save.rowEdits.clear();
        error.clear();
        QVERIFY(!OrderEntrySave::saveLine(save, &error));
        QVERIFY2(error.contains("“宽”已保存的值:1000"), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT `price` FROM `order_item` WHERE `id` = ?"), { id }).toDouble(), 190.0);
        // The line's part was rolled back with the door's: without the width, the next save still writes it.
        line.door()->width = 900;
        error.clear();
        // 900 is the width the model was loaded with, so the door counts as unedited: price 230 is
        // written and the stored 1000 stays.
        QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT `price` FROM `order_item` WHERE `id` = ?"), { id }).toDouble(), 230.0);
        QCOMPARE(scalar(QStringLiteral("SELECT `width` FROM `door` WHERE `order_item_id` = ?"), { id }).toInt(), 1000);
        // A fresh LineSave carries only the note edit. Its seen value is the old note, while the
        // table holds the other workstation's, hence the refusal.
        OrderEntrySave::LineSave row;
        row.item = &line;
        row.rowsId = id;
        row.rowEdits[rowId].insert(QStringLiteral("note"), QStringLiteral("我的备注"));
        row.rowSeen[rowId].insert(QStringLiteral("note"), QStringLiteral("原备注"));
        error.clear();
        QVERIFY(!OrderEntrySave::saveLine(row, &error));
        QVERIFY2(error.contains("“备注”已保存的值:他的备注"), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `id` = ?"), { rowId }).toString(),
            QStringLiteral("他的备注"));

        // A row deleted meanwhile says so.
        QVERIFY(otherWrites(QStringLiteral("DELETE FROM `out_item` WHERE `id` = ?"), { rowId }));
        // The seen value now equals the last stored note, so only the missing row is left as a
        // reason to refuse.
        row.rowSeen[rowId].insert(QStringLiteral("note"), QStringLiteral("他的备注"));
        error.clear();
        QVERIFY(!OrderEntrySave::saveLine(row, &error));
        QVERIFY2(error.contains("已被其他用户删除"), qPrintable(error));
    }
};

QTEST_MAIN(TestLineConflicts)
#include "tst_lineconflicts.moc"
