#include "designdlg.h"
#include "designexport.h"
#include "designmodel.h"
#include "globalparam.h"
#include "inventoryform.h"
#include "localsetting.h"
#include "orderform.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

using namespace RowTest;

namespace {

// A stock item as the help page of the sample formulas lists it.
struct PageItem {
    QString name;
    QString spec;
    QString color;
    QString unit;
    QString warehouse;
    QString length;
};

// The table of stock items to make first, read from the help page itself.
QList<PageItem> pageItems()
{
    QFile page(QStringLiteral(QUARN_SOURCE_DIR "/shell/help/formulas.html"));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(page.readAll());
    static const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td>"
                                                       "<td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>"));
    static const QRegularExpression length(QStringLiteral("长度 ([0-9.]+) 米"));
    QList<PageItem> items;
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        items << PageItem { m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5),
            length.match(m.captured(6)).captured(1) };
    }
    return items;
}

}

// The sample catalogue as a newcomer meets it: the designs of the shipped file, the stock items its help
// page lists typed into the item editor as the page says (a blank spec or colour left untouched), and one
// order line of each design: the calculation finds every material, and every item the line links to
// gives its stock when the line is saved.
class TestSampleCatalogue : public QObject {
    Q_OBJECT

    static constexpr double Start = 100;

    static QHash<QString, double> stock()
    {
        QHash<QString, double> out;
        QSqlQuery q = query("SELECT `name`, `quantity` FROM `inventory`");
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toDouble());
        return out;
    }

    // What each stock item gave since then, "name|quantity", by name.
    static QStringList takenSince(const QHash<QString, double>& before)
    {
        const QHash<QString, double> after = stock();
        QStringList moved;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const double took = it.value() - after.value(it.key());
            if (took != 0)
                moved << QStringLiteral("%1|%2").arg(it.key()).arg(took);
        }
        moved.sort();
        return moved;
    }

    // A line of the design typed in as the help page says: height, width and leaf count of the opening,
    // and the number of sets when given.
    static void enterLine(OrderForm& form, const QString& design, const QStringList& size)
    {
        const char* fields[] = { "leHeight", "leWidth", "leCount", "leSuitCount" };
        for (int i = 0; i < size.size(); ++i)
            form.findChild<QLineEdit*>(QLatin1String(fields[i]))->setText(size.at(i));
        form.findChild<QRadioButton*>(QStringLiteral("rbDoorHole"))->setChecked(true);
        form.selectDesign();
        emit form.findChild<DesignDlg*>()->designSelected(
            scalar("SELECT `id` FROM `design` WHERE `name` = ?", { design }).toInt());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        g_area_precision = 2;
        g_money_precision = 2;
        g_length_precision = 2;
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        LocalSetting::setValue(QStringLiteral("inventory_warning"), true);

        QString text;
        QVERIFY2(DesignExport::readFile(DesignModel::sampleFile(), &text, &error), qPrintable(error));
        QVERIFY2(DesignModel::importSql(text, QStringLiteral("示例"), &error), qPrintable(error));
        QCOMPARE(rows("SELECT `name` FROM `design` ORDER BY `name`"), QStringList({ "平开窗", "平开门", "推拉门" }));

        const QList<PageItem> items = pageItems();
        QCOMPARE(items.size(), 7);
        for (const PageItem& i : items) {
            InventoryForm form;
            form.cbWarehouse->setEditText(i.warehouse);
            form.leName->setText(i.name);
            if (!i.spec.isEmpty())
                form.leSpec->setText(i.spec);
            if (!i.color.isEmpty())
                form.cbColor->setEditText(i.color);
            form.cbUnit->setEditText(i.unit);
            if (!i.length.isEmpty())
                form.leLength->setText(i.length);
            form.pbSave->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QVERIFY(exec("UPDATE `inventory` SET `quantity` = ?", { Start }));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // One line of each design; what its cutting list takes of each stock item, by name.
    void everyLinkedItemGivesItsStock_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QStringList>("size");
        QTest::addColumn<QStringList>("taken");
        // Profiles go as whole 6 m bars, as the cutting plan puts the pieces on them; glass by the panes' areas
        // at the area precision (0.61 m² a pane here).
        QTest::newRow("平开窗") << "平开窗" << QStringList { "1500", "1200", "2" }
                                << QStringList { "框料|2", "扇料|2", "玻璃|1.22", "合页|4" };
        // Rails 2 × 1.8, sides 2 × 2, sashes 4 × 0.925 + 4 × 1.94 m: 19.06 m in five bars.
        QTest::newRow("推拉门") << "推拉门" << QStringList { "2000", "1800", "2" }
                                << QStringList { "推拉料|5", "玻璃|3.04", "滑轮|4" };
        QTest::newRow("平开门") << "平开门" << QStringList { "2100", "900", "1" }
                                << QStringList { "框料|1", "扇料|1", "玻璃|1.4", "合页|3", "门锁|1" };
    }
    void everyLinkedItemGivesItsStock()
    {
        QFETCH(QString, design);
        QFETCH(QStringList, size);
        QFETCH(QStringList, taken);
        const QHash<QString, double> before = stock();
        OrderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        enterLine(form, design, size);
        // Every material of the formula is found in the stock.
        QCOMPARE(form.shortageMessages(), QStringList());
        QVERIFY(form.findChild<QPushButton*>(QStringLiteral("pbWarning"))->isHidden());
        form.findChild<QPushButton*>(QStringLiteral("pbSaveOrderItem"))->click();

        const QStringList moved = takenSince(before);
        taken.sort();
        QCOMPARE(moved.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")));
    }

    // The set count reaches every material of every shipped design: a line of three sets cuts each row of
    // one set three times over, and nothing else of the row changes.
    void everyMaterialCountsTheSets_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QStringList>("size");
        QTest::newRow("平开窗") << "平开窗" << QStringList { "1500", "1200", "2" };
        QTest::newRow("推拉门") << "推拉门" << QStringList { "2000", "1800", "2" };
        QTest::newRow("平开门") << "平开门" << QStringList { "2100", "900", "1" };
    }
    void everyMaterialCountsTheSets()
    {
        QFETCH(QString, design);
        QFETCH(QStringList, size);
        QList<QStringList> cut;
        for (const char* sets : { "1", "3" }) {
            OrderForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            enterLine(form, design, size + QStringList { QLatin1String(sets) });
            form.findChild<QPushButton*>(QStringLiteral("pbSaveOrderItem"))->click();
            cut << rows("SELECT `name`, `size`, `item_name`, `count` FROM `out_item` WHERE `order_item_id` = (SELECT "
                        "MAX(`id`) FROM `order_item`) ORDER BY `id`");
        }
        QVERIFY(!cut.at(0).isEmpty());
        QCOMPARE(cut.at(1).size(), cut.at(0).size());
        for (int i = 0; i < cut.at(0).size(); ++i) {
            QStringList one = cut.at(0).at(i).split(QLatin1Char('|'));
            one.last() = QString::number(3 * one.last().toInt());
            QCOMPARE(cut.at(1).at(i), one.join(QLatin1Char('|')));
        }
    }

    // Fifteen casement windows of the help page's size, from stock holding no leftover: priced as fifteen,
    // cut and taken out as fifteen. Bars hold 4 pieces of 1.2 m, 3 of 1.5 m, 10 of 0.56 m and 4 of 1.42 m
    // (a piece never fills a bar to its end), each row planned on bars of its own: 30 frame pieces of each
    // length take 8 + 10 bars of 框料, 60 sash pieces of each length 6 + 15 bars of 扇料; 30 panes of
    // 0.61 m² and 60 hinges.
    void fifteenSetsTakeTheirStock()
    {
        QVERIFY(exec("DELETE FROM `inventory_left`"));
        QVERIFY(exec("UPDATE `inventory` SET `quantity` = ?", { Start }));
        const QHash<QString, double> before = stock();
        OrderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        enterLine(form, QStringLiteral("平开窗"), { "1500", "1200", "2", "15" });
        QCOMPARE(form.shortageMessages(), QStringList());
        form.findChild<QPushButton*>(QStringLiteral("pbSaveOrderItem"))->click();
        QCOMPARE(rows("SELECT `spec`, `quantity`, `money` FROM `order_item` WHERE `id` = (SELECT MAX(`id`) FROM "
                      "`order_item`)"),
            QStringList { "1500x1200(2*15)|27|8640" });
        const QStringList moved = takenSince(before);
        QCOMPARE(moved.join(QStringLiteral(", ")), QString("合页|60, 扇料|21, 框料|18, 玻璃|18.3"));
    }

    // The help page walks through the casement window's formula as it ships: every line it quotes is a line
    // of the shipped formula.
    void helpQuotesTheShippedFormula()
    {
        QFile page(QStringLiteral(QUARN_SOURCE_DIR "/shell/help/formulas.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        const QStringList script = scalar("SELECT `script` FROM `design` WHERE `name` = '平开窗'")
                                       .toString()
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        static const QRegularExpression pre(
            QStringLiteral("<pre>(.*?)</pre>"), QRegularExpression::DotMatchesEverythingOption);
        int quoted = 0;
        for (auto it = pre.globalMatch(text); it.hasNext();)
            for (const QString& line : it.next().captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                QVERIFY2(script.contains(line), qPrintable(line));
                ++quoted;
            }
        QVERIFY(quoted > 0);
        QVERIFY(text.contains(QStringLiteral("门套数")));
    }

    // A careless minus in the leaf count makes cutting-list rows of negative count: the line is refused
    // naming the row, and nothing of it is stored, no stock moves.
    void negativeLeafCountIsRefused()
    {
        const QHash<QString, double> before = stock();
        const QString stored = QStringLiteral("SELECT (SELECT COUNT(*) FROM `order_item`), (SELECT COUNT(*) FROM "
                                              "`step_item`), (SELECT COUNT(*) FROM `stock_out_item`)");
        const QStringList storedBefore = rows(stored);
        OrderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        enterLine(form, QStringLiteral("平开窗"), { "1500", "1200", "-2" });
        DialogAnswer::press(QStringLiteral("确定"));
        form.findChild<QPushButton*>(QStringLiteral("pbSaveOrderItem"))->click();
        const QString message = DialogAnswer::lastText();
        QVERIFY2(message.contains(QRegularExpression(QStringLiteral("下料单第\\d+行“[^”]+”的数量是负数:-\\d+"))),
            qPrintable(message));
        QCOMPARE(rows(stored), storedBefore);
        QCOMPARE(stock(), before);
    }
};

QTEST_MAIN(TestSampleCatalogue)
#include "tst_samplecatalogue.moc"
