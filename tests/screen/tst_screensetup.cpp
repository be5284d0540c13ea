/*
 * Runs the screen program's database set-up, its parameter store and its two settings dialogs
 * against a real test database, then checks the rows, table definitions and widgets they leave
 * behind. The tests share the default Qt connection: init() points it back at the shipped database
 * before each test, and a test that needs another starting state moves it to a new one with
 * useEmptyDatabase(). Rows changed in the shipped database are not rolled back, so the parameter
 * and due-day tests empty their table first. The set-up tests compare definitions as text, read
 * before and after createScreenTables().
 */
#include "abstractparammodel.h"
#include "dbtools.h"
#include "mysetting.h"
#include "rowtest.h"
#include "screentables.h"
#include "settingdlg.h"
#include "testsupport.h"
#include "warningcolordlg.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace RowTest;

// What the screen program keeps in the shared database (its tables, its caption row, its parameters, the
// due days) and in the user's settings (the warning colours).
class TestScreenSetup : public QObject {
    Q_OBJECT

private:
    // Name of the database that TestDb::setUp() made, kept because useEmptyDatabase() overwrites
    // the name in the connection and init() needs the way back.
    QString shipped;

    // The default connection on a new empty database of this program (with the main program's step
    // definitions when asked).
    bool useEmptyDatabase(const QString& suffix, bool withStepDefine)
    {
        // An empty name counts as failure and leaves the connection as it was.
        const QString name = TestDb::createEmptyDatabase(suffix);
        if (name.isEmpty())
            return false;
        // This is a handle to the one default connection, not a connection of its own, so queries
        // made later without naming a connection run on the new database. The name takes effect
        // only on opening, hence close, set, open.
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        db.setDatabaseName(name);
        if (!db.open())
            return false;
        // Without step definitions the result is true right after opening. The table deliberately
        // has no `due_day`: adding that column is part of what createScreenTables() is tested for.
        return !withStepDefine
            || exec("CREATE TABLE `step_define` (`id` int(11) NOT NULL AUTO_INCREMENT, `step_name` varchar(32), "
                    "`measure` varchar(32), `unit` varchar(20), `price` double, `default_worker` varchar(32), "
                    "PRIMARY KEY (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
    }
    // Changes only the database name; the user and password stay as last set, so init() puts those
    // back before calling this.
    bool useShippedDatabase()
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        db.setDatabaseName(shipped);
        return db.open();
    }
    // Gives the server's own text of a table's definition, or an empty string when the table is
    // missing, which other tests use as their check that a table exists.
    static QString createStatement(const QString& table)
    {
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SHOW CREATE TABLE `%1`").arg(table)) || !q.next())
            return QString();
        // The counter of the next id is no part of the definition.
        return q.value(1).toString().remove(QRegularExpression(" AUTO_INCREMENT=\\d+"));
    }
    // Snapshot for comparing databases or moments. Of `step_define` only the `due_day` column is
    // taken, as the rest of that table is not the screen's work. ORDINAL_POSITION makes a column
    // added at another place count as a difference, and DATABASE() keeps out tables of the same
    // name in the other test databases on the server. A missing column yields an empty entry.
    static QStringList definitions()
    {
        return { createStatement("screen"), createStatement("screen_label"), createStatement("screen_param"),
            rows("SELECT COLUMN_NAME, COLUMN_TYPE, ORDINAL_POSITION FROM information_schema.COLUMNS WHERE "
                 "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'step_define' AND COLUMN_NAME = 'due_day'")
                .join(',') };
    }
    static QStringList captionRows() { return rows("SELECT * FROM `screen_label` ORDER BY `id`"); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        shipped = TestDb::database();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // networkAccountStartsWithoutRefusals() leaves the connection on its restricted account.
        // The credentials are read when the connection opens, so they must be set before
        // useShippedDatabase().
        QSqlDatabase db = QSqlDatabase::database();
        db.setUserName(TestDb::user());
        db.setPassword(TestDb::password());
        QVERIFY(useShippedDatabase());
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void setUpOnAFreshDatabase()
    {
        // The shipped database already holds everything: the set-up changes nothing there.
        const QStringList asShipped = definitions();
        const QStringList captions = captionRows();
        QVERIFY(workshop::createScreenTables());
        QCOMPARE(definitions(), asShipped);
        QCOMPARE(captionRows(), captions);
        QCOMPARE(captions.size(), 1);
        // Values stand in column order: id 1, order item 0, five order captions, then `ext1` (打款)
        // to `ext9` (下料), the current step and the note. Other tests rely on these places, such as
        // 打包 in `ext3`.
        QVERIFY2(captions.first().startsWith(
                     "1|0|单号|客户|产品|款式|尺寸|打款|下单|打包|发货|玻璃1|组装|锯板|玻璃|下料|当前环节|备注"),
            qPrintable(captions.first()));

        // A database the screen never saw gets the same tables, caption row and column.
        QVERIFY(useEmptyDatabase("fresh", true));
        QString error;
        QVERIFY2(workshop::createScreenTables(&error), qPrintable(error));
        // asShipped was read from the shipped database, so this compares two databases: tables
        // made from nothing must match the shipped ones to the letter.
        QCOMPARE(definitions(), asShipped);
        QCOMPARE(captionRows(), captions);
    }

    // A workstation's screen connects under the program's network account, which may not change the schema:
    // on a database that has everything, its start asks for nothing the account is refused.
    void networkAccountStartsWithoutRefusals()
    {
        const QString account = QStringLiteral("'screen_net'@'%'");
        // Accounts belong to the server, not to a database, so one left by an earlier run would
        // make CREATE USER fail.
        QVERIFY(exec("DROP USER IF EXISTS " + account));
        QVERIFY(exec("CREATE USER " + account + " IDENTIFIED BY 'net-pass'"));
        // Granted while the connection still has the fixture's account; after the switch below,
        // the session has only these rights.
        for (const QString& grant : accountGrants(shipped, account))
            QVERIFY(exec(grant));
        const QStringList asShipped = definitions();
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        db.setUserName(QStringLiteral("screen_net"));
        db.setPassword(QStringLiteral("net-pass"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        // The pattern matches any warning with text, so from here on a refused statement that is
        // merely logged fails the test even if createScreenTables() returns true.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QString error;
        QVERIFY2(workshop::createScreenTables(&error), qPrintable(error));
        // Run twice on the same connection, since a repeated start must stay just as silent.
        QVERIFY2(workshop::createScreenTables(&error), qPrintable(error));
        QCOMPARE(definitions(), asShipped);
        QCOMPARE(captionRows().size(), 1);
    }

    void secondStartKeepsWhatIsThere()
    {
        QVERIFY(useEmptyDatabase("second", true));
        QVERIFY(workshop::createScreenTables());
        // 包装 differs from the default 打包 in this column, so writing the default captions again
        // would show in the check below.
        QVERIFY(exec("UPDATE `screen_label` SET `ext3` = '包装' WHERE `id` = 1"));
        QVERIFY(exec("INSERT INTO `screen_param` (`pname`, `pvalue`) VALUES ('font_size', '20')"));
        QVERIFY(exec("UPDATE `step_define` SET `step_name` = `step_name`"));
        // Works only because the first createScreenTables() added `due_day`; the table from
        // useEmptyDatabase() lacks it.
        QVERIFY(exec("INSERT INTO `step_define` (`step_name`, `due_day`) VALUES ('打包', 3)"));
        const QStringList before = definitions();
        QVERIFY(workshop::createScreenTables());
        QCOMPARE(definitions(), before);
        QCOMPARE(scalar("SELECT `ext3` FROM `screen_label` WHERE `id` = 1").toString(), QString("包装"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `screen_label`").toInt(), 1);
        QCOMPARE(scalar("SELECT `pvalue` FROM `screen_param` WHERE `pname` = 'font_size'").toString(), QString("20"));
        QCOMPARE(scalar("SELECT `due_day` FROM `step_define` WHERE `step_name` = '打包'").toInt(), 3);
    }

    // Each row lists statements that run on a database holding only `step_define` without its due
    // day, so createScreenTables() finds a different part of its work done each time.
    void partOfItAlreadyThere_data()
    {
        QTest::addColumn<QStringList>("before");
        // The only row with two statements. The test recognises it by that number and then checks
        // that `ext1` is still 改过的, so a second statement in another row would set off that check
        // there too.
        QTest::newRow("caption row, no parameters, no due day")
            << QStringList { "CREATE TABLE `screen_label` (`id` int(11) NOT NULL AUTO_INCREMENT, `order_item_id` "
                             "int(11), `order_code` varchar(20), `customer` varchar(32), `product` varchar(20), "
                             "`style` varchar(20), `size` varchar(20), `ext1` varchar(20), `ext2` varchar(20), "
                             "`ext3` varchar(20), `ext4` varchar(20), `ext5` varchar(20), `ext6` varchar(20), "
                             "`ext7` varchar(20), `ext8` varchar(20), `ext9` varchar(20), `current_step` "
                             "varchar(20), `note` text, PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8mb4",
                   "INSERT INTO `screen_label` (`id`, `ext1`) VALUES (1, '改过的')" };
        // Adding the column a second time would be refused by the server, so the set-up has to
        // notice that it exists.
        QTest::newRow("due day, no caption row")
            << QStringList { "ALTER TABLE `step_define` ADD `due_day` INT NULL AFTER `default_worker`" };
        QTest::newRow("the page table only") << QStringList { "CREATE TABLE `screen` (`id` int(11) NOT NULL "
                                                              "AUTO_INCREMENT, PRIMARY KEY (`id`))" };
    }
    void partOfItAlreadyThere()
    {
        QFETCH(QStringList, before);
        // The function runs once per data row and the static counter survives between runs, giving
        // the suffixes part1, part2 and part3, so no row sees the tables of another.
        static int run = 0;
        QVERIFY(useEmptyDatabase(QStringLiteral("part%1").arg(++run), true));
        for (const QString& sql : before)
            QVERIFY(exec(sql));
        QString error;
        QVERIFY2(workshop::createScreenTables(&error), qPrintable(error));
        // Everything missing is there now, whatever was there before.
        for (const char* table : { "screen", "screen_label", "screen_param" })
            QVERIFY2(!createStatement(table).isEmpty(), table);
        QCOMPARE(scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                        "TABLE_NAME = 'step_define' AND COLUMN_NAME = 'due_day'")
                     .toInt(),
            1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `screen_label` WHERE `id` = 1").toInt(), 1);
        // A caption row that was there keeps its captions.
        if (before.size() == 2)
            QCOMPARE(scalar("SELECT `ext1` FROM `screen_label` WHERE `id` = 1").toString(), QString("改过的"));
        // A database completed from a partial state must also pass a further start.
        QVERIFY(workshop::createScreenTables());
    }

    void failedStepDoesNotStopTheOthers()
    {
        // No step definitions at all: that step fails and says so; the screen's own tables are made.
        QVERIFY(useEmptyDatabase("nosteps", false));
        QString error;
        QVERIFY(!workshop::createScreenTables(&error));
        QVERIFY(error.contains("step_define"));
        for (const char* table : { "screen", "screen_label", "screen_param" })
            QVERIFY2(!createStatement(table).isEmpty(), table);
    }

    void parameters()
    {
        QVERIFY(exec("DELETE FROM `screen_param`"));
        workshop::ScreenParamModel params;
        // Asked with two different defaults, so a fixed fallback value would be noticed. The
        // default applies only while the key has no row.
        QCOMPARE(params.getInt("font_size", 0), 0);
        QCOMPARE(params.getInt("font_size", 7), 7);
        // An invalid value tells a missing key from a stored 0.
        QVERIFY(!params.getValue("font_size").isValid());
        QVERIFY(params.setInt("line_count", 18));
        QVERIFY(params.setInt("line_count", 20));
        // The second setInt() replaced the value: one row with 20, not a second row beside 18.
        QCOMPARE(rows("SELECT `pname`, `pvalue` FROM `screen_param`"), QStringList { "line_count|20" });
        // The space at the end belongs to the key; the settings dialog stores its minutes under
        // the same spelling. The whole number 2.0 is written as "2", without a decimal part.
        QVERIFY(params.setDouble("time_interval ", 2.0));
        QCOMPARE(
            scalar("SELECT `pvalue` FROM `screen_param` WHERE `pname` = 'time_interval '").toString(), QString("2"));
        QVERIFY(params.setDouble("x", 0.1));
        QCOMPARE(params.getString("x", ""), QString("0.1"));
        QCOMPARE(params.getDouble("x", 5), 0.1);
        // Keys are bound: a quote is a character of the key.
        QVERIFY(params.setString("it's", "a'b"));
        QCOMPARE(params.getString("it's", ""), QString("a'b"));
        QVERIFY(params.setBool("flag", true));
        QVERIFY(params.getBool("flag", false));
        // A text that is no number reads as 0, not as the default.
        QVERIFY(params.setString("font_size", "大"));
        QCOMPARE(params.getInt("font_size", 12), 0);
    }

    // The first three columns are typed into the dialog. "stored" is the table afterwards, as
    // key|value pairs sorted by key, and "shown" is what a newly opened dialog displays as
    // lines|minutes|font.
    void settingDialog_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Minutes are cut, not rounded: 2.7 is stored as 2, where rounding would give 3.
        QTest::newRow("whole minutes") << "18"
                                       << "2.7"
                                       << "20"
                                       << "font_size|20;line_count|18;time_interval |2"
                                       << "18|2|20";
        // An empty field is saved as 0 rather than skipped, so its key still gets a row.
        QTest::newRow("empty fields") << ""
                                      << ""
                                      << "12"
                                      << "font_size|12;line_count|0;time_interval |0"
                                      << "0|0|12";
        // The comma is read as a thousands separator: "2,000" becomes 2000, and "1,500.5" becomes
        // 1500 once the fraction is cut.
        QTest::newRow("grouped thousands") << "2,000"
                                           << "1,500.5"
                                           << "9"
                                           << "font_size|9;line_count|2000;time_interval |1500"
                                           << "2000|1500|9";
    }
    void settingDialog()
    {
        QFETCH(QString, lines);
        QFETCH(QString, minutes);
        QFETCH(QString, font);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // With no stored parameters the first dialog has to show its defaults, which is why 0
        // lines are expected below.
        QVERIFY(exec("DELETE FROM `screen_param`"));
        {
            workshop::SettingDlg dlg;
            QCOMPARE(dlg.findChild<QLineEdit*>("leLineNum")->text(), QString("0"));
            QCOMPARE(dlg.findChild<QComboBox*>("cbFontSize")->itemText(0), QString("8"));
            QCOMPARE(dlg.findChild<QComboBox*>("cbFontSize")->count(), 16);
            dlg.findChild<QLineEdit*>("leLineNum")->setText(lines);
            dlg.findChild<QLineEdit*>("leRefreshTime")->setText(minutes);
            dlg.findChild<QComboBox*>("cbFontSize")->setEditText(font);
            dlg.findChild<QPushButton*>("pbSave")->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.fontSize(), font.toInt());
        }
        QCOMPARE(rows("SELECT `pname`, `pvalue` FROM `screen_param` ORDER BY `pname`").join(';'), stored);
        // Built after the first dialog is destroyed, so it shows what was saved and not what was
        // typed: 2 for the typed 2.7.
        workshop::SettingDlg again;
        QCOMPARE(QStringList({ again.findChild<QLineEdit*>("leLineNum")->text(),
                                 again.findChild<QLineEdit*>("leRefreshTime")->text(),
                                 again.findChild<QComboBox*>("cbFontSize")->currentText() })
                     .join('|'),
            shown);
    }

    void settingDialogReportsAFailedSave()
    {
        // Moving the table away makes the save fail while its rows survive. The dialog is built
        // afterwards, so it also has to open without the table.
        QVERIFY(exec("RENAME TABLE `screen_param` TO `screen_param_away`"));
        workshop::SettingDlg dlg;
        // The answer is arranged before the click because the message appears while click() is
        // still running.
        DialogAnswer::press("确定");
        dlg.findChild<QPushButton*>("pbSave")->click();
        QVERIFY(DialogAnswer::lastText().contains("参数没有保存"));
        QVERIFY(dlg.result() != QDialog::Accepted);
        // init() does not recreate tables, so later tests need this one back under its own name.
        QVERIFY(exec("RENAME TABLE `screen_param_away` TO `screen_param`"));
    }

    void dueDays()
    {
        QVERIFY(exec("DELETE FROM `step_define`"));
        // Definitions the main program stores leave the due day empty.
        QVERIFY(
            exec("INSERT INTO `step_define` (`step_name`, `measure`) VALUES ('打包', '按数量'), ('组装', '按数量')"));
        workshop::SettingDlg dlg;
        auto* view = dlg.findChild<QTableView*>("view");
        QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), 2);
        QStringList shown;
        // The model carries the whole table; the view hides what the user should not see, so only
        // unhidden columns are collected.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!view->isColumnHidden(c))
                shown << model->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, QStringList({ "环节名称", "过期时间(天)" }));
        // Model columns follow the table, counted from 0: id 0, step_name 1, measure 2, unit 3,
        // price 4, default_worker 5, due_day 6.
        const int nameColumn = 1;
        const int dueColumn = 6;
        QVERIFY(model->index(0, dueColumn).data().isNull());
        // The step names belong to the main program; the due day is the screen's to edit.
        QVERIFY(!(model->flags(model->index(0, nameColumn)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, dueColumn)) & Qt::ItemIsEditable);
        // The edit reaches the database without pressing a save button, and only in its own row:
        // 打包 gets 4 while 组装 stays NULL.
        QVERIFY(model->setData(model->index(0, dueColumn), 4));
        QCOMPARE(rows("SELECT `step_name`, IFNULL(`due_day`, 'NULL') FROM `step_define` ORDER BY `id`"),
            QStringList({ "打包|4", "组装|NULL" }));
    }

    void warningColours()
    {
        const workshop::MySetting settings;
        // User settings outlive a test run. Clearing the labels makes the dialog start from its
        // default, white.
        for (const QString& label : workshop::WarningColorDlg::dayLabels())
            settings.setValue(label, QVariant());
        {
            workshop::WarningColorDlg dlg;
            auto* list = dlg.findChild<QListWidget*>("lwPrint");
            // Labels "1" to "14" sit at indexes 0 to 13, and "大于15" takes index 14.
            QCOMPARE(list->count(), 15);
            QCOMPARE(list->item(13)->text(), QString("14"));
            QCOMPARE(list->item(14)->text(), QString("大于15"));
            QCOMPARE(list->item(0)->background().color(), QColor(Qt::white));
            // A colour picked for "大于15" is kept only when saved.
            DialogAnswer::handleNext<QColorDialog>([](QColorDialog* d) {
                d->setCurrentColor(QColor(200, 10, 20));
                d->accept();
            });
            // Emitting the signal replaces a real double click, so the list need not be visible.
            // The handler for the colour dialog must already be in place.
            emit list->itemDoubleClicked(list->item(14));
            QVERIFY(DialogAnswer::settled());
            QCOMPARE(list->item(14)->background().color(), QColor(200, 10, 20));
            dlg.findChild<QPushButton*>("pbOk")->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // Saving writes an entry for each of the 15 labels, not just the changed one, so "1" is
        // stored as white too.
        QCOMPARE(settings.stepNames().size(), 15);
        // Stored as hexadecimal text: 200, 10, 20 become c8, 0a, 14.
        QCOMPARE(settings.value("大于15").toString(), QString("#c80a14"));
        QCOMPARE(settings.value("1").toString(), QString("#ffffff"));
        QCOMPARE(settings.color("大于15"), QColor(200, 10, 20));
        {
            // Cancelled: nothing stored changes.
            workshop::WarningColorDlg dlg;
            auto* list = dlg.findChild<QListWidget*>("lwPrint");
            QCOMPARE(list->item(14)->background().color(), QColor(200, 10, 20));
            DialogAnswer::handleNext<QColorDialog>([](QColorDialog* d) {
                d->setCurrentColor(QColor(0, 0, 255));
                d->accept();
            });
            // Item 0 is the label "1". Blue is accepted in the colour dialog but dropped by the
            // cancel button, so "1" must still read white below.
            emit list->itemDoubleClicked(list->item(0));
            QVERIFY(DialogAnswer::settled());
            dlg.findChild<QPushButton*>("pbCancel")->click();
        }
        QCOMPARE(settings.color("1"), QColor(Qt::white));
        // Text that names no colour reads as an invalid colour, not as white.
        settings.setValue("2", "不是颜色");
        QVERIFY(!settings.color("2").isValid());
    }
};

// The macro supplies main() with the application object that widgets need, and runs the slots in
// the order they are declared. The .moc include has to follow because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(TestScreenSetup)
#include "tst_screensetup.moc"
