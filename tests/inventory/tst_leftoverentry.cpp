#include "inventoryleftdlg.h"
#include "inventoryleftform.h"
#include "inventoryleftview.h"
#include "itemselectpanel.h"
#include "lockholder.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace RowTest;

// A leftover piece entered by hand in the entry form, from the item picker to the stored row, and the
// leftover window's commands under the leftover privilege.
//
// The item: 框料 60 白 in bars of 6.1239 m (stored to the millimetre: 6.124), scrap below 0.3456 m (0.346).
class TestLeftoverEntry : public QObject {
    Q_OBJECT

    int itemId = -1;

    static void makeAccount(const QString& name, const QStringList& privileges)
    {
        exec("DELETE FROM `user` WHERE `username` = ?", { name });
        exec("DELETE FROM `privilege` WHERE `role_id` IN (SELECT `id` FROM `role` WHERE `role` = ?)", { name });
        exec("DELETE FROM `role` WHERE `role` = ?", { name });
        const int role = insert("INSERT INTO `role` (`role`, `note`) VALUES (?, '')", { name });
        for (const QString& p : privileges)
            exec("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)", { role, p });
        exec("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, '', 0, ?)", { name, name });
        UserModel::currentUser()->loadByName(name);
    }
    // The pieces as "inventory_id|name|spec|colour|unit|length|left|day|scrap", by id.
    static QStringList pieces()
    {
        QStringList out;
        QSqlQuery q = query("SELECT `inventory_id`, `name`, `spec`, `color`, `unit`, `length`, `length_left`, "
                            "`left_date`, `trash` FROM `inventory_left` ORDER BY `id`");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 9; ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QString row(const QString& left) const
    {
        return QString("%1| 框料 |60|白|支|6.124|%2|%3|0.346")
            .arg(itemId)
            .arg(left, QDate::currentDate().toString(Qt::ISODate));
    }
    // A form with the item chosen in its picker.
    static void choose(InventoryLeftForm& form, int id)
    {
        form.tbBrowse->click();
        QVERIFY(form.picker());
        QTRY_VERIFY(form.picker()->isVisible());
        form.picker()->selectRowById(id);
        QVERIFY(!form.picker()->isVisible());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        for (const char* t : { "inventory", "inventory_left" })
            QVERIFY(exec(QString("DELETE FROM `%1`").arg(t)));
        itemId = insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `trash`, `warehouse`, `unit`, "
                        "`quantity`) VALUES (' 框料 ', '60', '白', 6.1239, 0.3456, '型材', '支', 10)");
        insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `trash`, `warehouse`, `unit`, "
               "`quantity`) VALUES ('合页', 'A', '黑', 0, 0, '五金', '个', 10)");
    }

    // Nothing can be stored before an item is chosen; choosing one shows it, as stored, read-only.
    void chooseItem()
    {
        InventoryLeftForm form;
        QVERIFY(!form.pbOk->isEnabled());
        QVERIFY(form.leQuantity->text().isEmpty());
        choose(form, itemId);
        QVERIFY(form.pbOk->isEnabled());
        QCOMPARE(form.inventoryId(), itemId);
        QCOMPARE(form.leName->text(), QString(" 框料 "));
        QCOMPARE(form.leSpec->text(), QString("60"));
        QCOMPARE(form.leColor->text(), QString("白"));
        QCOMPARE(form.leUnit->text(), QString("支"));
        QCOMPARE(form.leLength->text(), QString("6.1239"));
        QCOMPARE(form.leTrash->text(), QString("0.3456"));
        for (QLineEdit* e : { form.leName, form.leSpec, form.leColor, form.leUnit, form.leLength, form.leTrash })
            QVERIFY(!e->isEnabled());
        // An id without an item takes nothing.
        form.fillByInventoryId(itemId + 100);
        QVERIFY(!form.pbOk->isEnabled());
    }

    // A remaining length the form refuses: nothing stored, the form stays open with the field marked,
    // and a length that is a number but no piece says why.
    void refusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a lone minus") << "-"
                                      << "“余料长度(米)”不是数字:-\n请只输入数字和小数点,如 1234.56。";
        QTest::newRow("comma as decimal point") << "1,5"
                                                << "“余料长度(米)”不是数字:1,5\n请只输入数字和小数点,如 1234.56。";
        QTest::newRow("zero") << "0"
                              << "余料长度必须大于0";
        QTest::newRow("negative") << "-1.2"
                                  << "余料长度必须大于0";
        QTest::newRow("below the scrap length") << "0.345"
                                                << "余料长度低于废料上限0.346米,是废料,不能录入";
        QTest::newRow("longer than the bar") << "6.125"
                                             << "余料长度6.125米超过该型材最长的整支长度6.1239米,不能录入";
        // The group separator is read as such: a thousand metres, no piece of a 6 m bar.
        QTest::newRow("group separator") << "1,000"
                                         << "余料长度1000米超过该型材最长的整支长度6.1239米,不能录入";
    }
    void refusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        InventoryLeftForm form;
        choose(form, itemId);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.leQuantity->setText(typed);
        if (!message.isEmpty())
            DialogAnswer::press("确定");
        form.pbOk->click();
        if (!message.isEmpty())
            QCOMPARE(DialogAnswer::lastText(), message);
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(form.focusWidget(), form.leQuantity);
        if (!typed.isEmpty())
            QVERIFY(!form.leQuantity->styleSheet().isEmpty());
        QCOMPARE(TestSupport::rowCount("inventory_left"), 0);
    }

    // One row a piece, dated today, with the item's texts as they are and its lengths as stored (to the
    // millimetre); the typed length is read in the program's locale.
    void stored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("equal to the scrap length") << "0.346"
                                                   << "0.346";
        QTest::newRow("millimetres") << "1.2346"
                                     << "1.235";
        QTest::newRow("the bar length, within half a millimetre") << "6.124"
                                                                  << "6.124";
    }
    void stored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        InventoryLeftForm form;
        choose(form, itemId);
        form.leQuantity->setText(typed);
        form.pbOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(pieces(), QStringList { row(left) });
        QCOMPARE(form.pieceId(), scalar("SELECT MAX(`id`) FROM `inventory_left`").toInt());
    }

    // The longest bar stocked of the profile, in any item, bounds the piece.
    void longerBarOfTheSameProfile()
    {
        insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `trash`, `warehouse`, `unit`, "
               "`quantity`) VALUES (' 框料 ', '60', '白', 6.5, 0.3456, '型材', '支', 0)");
        InventoryLeftForm form;
        choose(form, itemId);
        form.leQuantity->setText("6.4");
        form.pbOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(pieces(), QStringList { row("6.4") });
    }

    // The same piece entered twice is two pieces.
    void twice()
    {
        for (int i = 0; i < 2; ++i) {
            InventoryLeftForm form;
            choose(form, itemId);
            form.leQuantity->setText("2");
            form.pbOk->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(pieces(), (QStringList { row("2"), row("2") }));
    }

    // The window's add runs the form and lists the stored piece; cancelling stores nothing.
    void addFromWindow()
    {
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.show();
        DialogAnswer::handleNext<InventoryLeftForm>([](InventoryLeftForm* f) { f->pbCancel->click(); });
        dlg.pbAdd->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(TestSupport::rowCount("inventory_left"), 0);
        const int id = itemId;
        DialogAnswer::handleNext<InventoryLeftForm>([id](InventoryLeftForm* f) {
            f->fillByInventoryId(id);
            f->leQuantity->setText("2.5");
            f->pbOk->click();
        });
        dlg.pbAdd->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(pieces(), QStringList { row("2.5") });
        QCOMPARE(dlg.view->model()->rowCount(), 1);
    }

    // Clearing scrap removes the pieces below their scrap length, each by its key: a piece another
    // workstation holds (a line save cutting from it) neither keeps it waiting nor is touched. A clearing
    // that found nothing says so.
    void cleanScrap()
    {
        const auto piece = [this](double left) {
            return insert("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `length_left`, "
                          "`left_date`, `trash`) VALUES (?, '框料', '60', '白', ?, CURDATE(), 0.3)",
                { itemId, left });
        };
        piece(0.1);
        const int held = piece(2);
        piece(0.299);
        const int kept = piece(0.3);
        LockHolder other;
        QVERIFY(
            other.hold(QString("SELECT `id` FROM `inventory_left` WHERE `id` = %1 FOR UPDATE").arg(held), -1, false));
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.show();
        dlg.pbClean->click();
        other.finish();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(scalar("SELECT GROUP_CONCAT(`id` ORDER BY `id`) FROM `inventory_left`").toString(),
            QString("%1,%2").arg(held).arg(kept));
        QCOMPARE(dlg.view->model()->rowCount(), 2);

        DialogAnswer::press("确定");
        dlg.pbClean->click();
        QCOMPARE(DialogAnswer::lastText(), QString("没有需要清除的废料。"));
        QCOMPARE(TestSupport::rowCount("inventory_left"), 2);
    }

    // Adding, deleting and clearing scrap need "仓库->余料库存", also when the buttons are pressed;
    // looking does not.
    void privilege_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("add") << "pbAdd";
        QTest::newRow("delete") << "pbDel";
        QTest::newRow("clear scrap") << "pbClean";
    }
    void privilege()
    {
        QFETCH(QString, button);
        exec("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `length_left`, `left_date`, "
             "`trash`) VALUES (?, '框料', '60', '白', 0.1, CURDATE(), 0.3)",
            { itemId });
        makeAccount("看库存", { "仓库->入库" });
        InventoryLeftDlg dlg;
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.show();
        QCOMPARE(dlg.view->model()->rowCount(), 1);
        dlg.view->selectRow(0);
        DialogAnswer::press("确定");
        dlg.findChild<QPushButton*>(button)->click();
        QCOMPARE(DialogAnswer::lastText(), QString("您没有“仓库->余料库存”的权限"));
        QCOMPARE(TestSupport::rowCount("inventory_left"), 1);
        makeAccount("管余料", { "仓库->余料库存" });
        if (button == "pbDel")
            DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
        if (button == "pbAdd")
            DialogAnswer::handleNext<InventoryLeftForm>([](InventoryLeftForm* f) { f->reject(); });
        dlg.findChild<QPushButton*>(button)->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(TestSupport::rowCount("inventory_left"), button == "pbAdd" ? 1 : 0);
    }
};

QTEST_MAIN(TestLeftoverEntry)
#include "tst_leftoverentry.moc"
