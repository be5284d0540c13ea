#include "localsetting.h"
#include "xsetting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {
class ScreenSetting : public XSetting {
public:
    QString applicationName() const override { return QStringLiteral("quarn_screen"); }
};

QString settingsFile(const QString& application)
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("korvel/%1.conf").arg(application));
}

QList<int> hiddenColumns(const QTableView& view)
{
    QList<int> hidden;
    for (int i = 0; i < view.horizontalHeader()->count(); ++i)
        if (view.horizontalHeader()->isSectionHidden(i))
            hidden << i;
    return hidden;
}
}

class TestLocalSetting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The store must be the private one ctest gives this program.
        QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
        QFile::remove(settingsFile(QStringLiteral("quarn")));
        QFile::remove(settingsFile(QStringLiteral("quarn_screen")));
    }

    void absentKeysGiveTheirDefaults()
    {
        QCOMPARE(LocalSetting::getWorkTagBreakRow(), 13);
        QCOMPARE(LocalSetting::getPdtTagBreakRow(), 4);
        QCOMPARE(LocalSetting::getIconWidth(), 160);
        QCOMPARE(LocalSetting::getIconHeight(), 160);
        QCOMPARE(LocalSetting::isIconCache(), true);
        QCOMPARE(LocalSetting::isIconHidden(), false);
        QCOMPARE(LocalSetting::isDoorDefault(), false);
        QCOMPARE(LocalSetting::isGuessQuantityOn(), false);
        QCOMPARE(LocalSetting::isInventoryWarning(), false);
        QCOMPARE(LocalSetting::getUpgradeDatabaseVersion(), 0);
        QCOMPARE(LocalSetting::getPicListBgColor(), QColor(192, 192, 192));
        QCOMPARE(LocalSetting::getProcessStatusBgColor(), QColor(128, 128, 128));
        QCOMPARE(LocalSetting::getPayStatusBgColor(), QColor(128, 128, 128));
        QVERIFY(LocalSetting::getPrintNames().isEmpty());
        QVERIFY(LocalSetting::getLoginHistory().isEmpty());
        QVERIFY(LocalSetting::getLastLocation().isEmpty());
        QVERIFY(LocalSetting::getUser().isEmpty());
        QVERIFY(!LocalSetting::value(QStringLiteral("report_system")).isValid());
        QCOMPARE(
            LocalSetting::value(QStringLiteral("style_name"), QStringLiteral("x")).toString(), QStringLiteral("x"));
    }

    void storedCountsFollowTheirRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("work tags 0") << "work_tag_break_row" << 0 << 13;
        QTest::newRow("work tags 7") << "work_tag_break_row" << 7 << 7;
        QTest::newRow("work tags -2") << "work_tag_break_row" << -2 << -2;
        QTest::newRow("product tags 0") << "pdt_tag_break_row" << 0 << 4;
        QTest::newRow("product tags 9") << "pdt_tag_break_row" << 9 << 9;
        QTest::newRow("icon width 0") << "icon_width" << 0 << 160;
        QTest::newRow("icon width -5") << "icon_width" << -5 << 160;
        QTest::newRow("icon width 90") << "icon_width" << 90 << 90;
        QTest::newRow("icon height -1") << "icon_height" << -1 << 160;
        QTest::newRow("schema version") << "upgrade_database_v" << 4 << 4;
    }
    void storedCountsFollowTheirRules()
    {
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(int, expected);
        const QMap<QString, std::function<int()>> getters {
            { "work_tag_break_row", &LocalSetting::getWorkTagBreakRow },
            { "pdt_tag_break_row", &LocalSetting::getPdtTagBreakRow },
            { "icon_width", &LocalSetting::getIconWidth },
            { "icon_height", &LocalSetting::getIconHeight },
            { "upgrade_database_v", &LocalSetting::getUpgradeDatabaseVersion },
        };
        LocalSetting::setValue(key, stored);
        QCOMPARE(getters.value(key)(), expected);
    }

    void typedValuesRoundTrip()
    {
        LocalSetting::setIconCache(false);
        QCOMPARE(LocalSetting::isIconCache(), false);
        LocalSetting::setIconHidden(true);
        QCOMPARE(LocalSetting::isIconHidden(), true);
        LocalSetting::setPayStatusBgColor(QColor(10, 20, 30));
        QCOMPARE(LocalSetting::getPayStatusBgColor(), QColor(10, 20, 30));
        LocalSetting::setValue(QStringLiteral("pic_list_bg_color"), QStringLiteral("no colour"));
        QVERIFY(!LocalSetting::getPicListBgColor().isValid());
        LocalSetting::setValue(QStringLiteral("report_system"), QStringLiteral("true"));
        QCOMPARE(LocalSetting::value(QStringLiteral("report_system")).toBool(), true);
        LocalSetting::setUser(QStringLiteral("张三"));
        QCOMPARE(LocalSetting::getUser(), QStringLiteral("张三"));
        // The guess-quantity switch is kept between reads: each way of writing it is seen at once.
        QCOMPARE(LocalSetting::isGuessQuantityOn(), false);
        LocalSetting::setGuessQuantityOn(true);
        QCOMPARE(LocalSetting::isGuessQuantityOn(), true);
        LocalSetting::setValue(QStringLiteral("guess_quantity_on"), false);
        QCOMPARE(LocalSetting::isGuessQuantityOn(), false);
        // Each operation sets the names of the store before it opens it.
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("korvel"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("quarn"));
        QVERIFY(QFile::exists(settingsFile(QStringLiteral("quarn"))));
    }

    void passwordNeverLandsInTheSettingsFile()
    {
        const QString secret = QStringLiteral("geheim-密码-42");
        LocalSetting::setPassword(secret);
        QFile file(settingsFile(QStringLiteral("quarn")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(!content.contains(secret.toUtf8()));
        QVERIFY(!content.contains("geheim"));
        // Where a keyring answers the password comes back from it; otherwise it is not remembered.
        const QString back = LocalSetting::getPassword();
        QVERIFY(back.isEmpty() || back == secret);
        LocalSetting::setPassword(QString());
        QVERIFY(LocalSetting::getPassword().isEmpty());
    }

    void lastLocationIsTheFolderOfTheFile()
    {
        LocalSetting::setLastLocation(QStringLiteral("/data/export/orders.xls"));
        QCOMPARE(LocalSetting::getLastLocation(), QStringLiteral("/data/export"));
        LocalSetting::setLastLocation(QStringLiteral("orders.xls"));
        QCOMPARE(LocalSetting::getLastLocation(), QDir::currentPath());
    }

    void printNamesAppendWithoutDuplicates()
    {
        LocalSetting::setValue(QStringLiteral("print_names"), QStringList { "y", "z" });
        LocalSetting::addPrintName({ "x", "y" });
        QCOMPARE(LocalSetting::getPrintNames(), (QStringList { "y", "z", "x" }));
        LocalSetting::setPrintNames();
        QVERIFY(LocalSetting::getPrintNames().isEmpty());
    }

    void loginHistoryKeepsSixNames_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("full list drops the oldest")
            << QStringList { "A", "B", "C", "D", "E", "F" } << "G" << QStringList { "B", "C", "D", "E", "F", "G" };
        QTest::newRow("known name keeps its place")
            << QStringList { "B", "C", "D", "E", "F", "G" } << "C" << QStringList { "C", "D", "E", "F", "G" };
        QTest::newRow("short list grows") << QStringList { "A", "B" } << "H" << QStringList { "A", "B", "H" };
        QTest::newRow("empty list") << QStringList() << "本机" << QStringList { "本机" };
    }
    void loginHistoryKeepsSixNames()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, added);
        QFETCH(QStringList, after);
        LocalSetting::setLoginHistory(before);
        const QStringList details { "192.168.1.5", "quarn", "root", "", "QMYSQL" };
        LocalSetting::addLoginHistory(added, details);
        QCOMPARE(LocalSetting::getLoginHistory(), after);
        QCOMPARE(LocalSetting::getStringList(added), details);
        // Clearing stores an empty list under each name.
        LocalSetting::addLoginHistory(added, QStringList());
        QVERIFY(LocalSetting::getStringList(added).isEmpty());
    }

    void hiddenColumnsRoundTrip_data()
    {
        QTest::addColumn<QList<int>>("hide");
        QTest::addColumn<QString>("text");
        QTest::newRow("two columns") << QList<int> { 1, 3 } << "1:3:";
        QTest::newRow("none") << QList<int>() << "";
        QTest::newRow("first and last") << QList<int> { 0, 9 } << "0:9:";
    }
    void hiddenColumnsRoundTrip()
    {
        QFETCH(QList<int>, hide);
        QFETCH(QString, text);
        QStandardItemModel model(2, 10);
        QTableView view;
        view.setObjectName(QStringLiteral("tvOrders"));
        view.setModel(&model);
        for (int c : hide)
            view.hideColumn(c);
        LocalSetting::saveHiddenColumns(&view);
        QCOMPARE(LocalSetting::value(QStringLiteral("tvOrders/table/colums")).toString(), text);

        QTableView other;
        other.setObjectName(QStringLiteral("tvOrders"));
        other.setModel(&model);
        other.hideColumn(5);
        LocalSetting::restoreHiddenColumns(&other);
        QList<int> expected = hide;
        expected << 5;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(hiddenColumns(other), expected);
    }

    void hiddenColumnsOutsideTheViewAreIgnored()
    {
        QStandardItemModel model(1, 10);
        QTableView view;
        view.setObjectName(QStringLiteral("tvItems"));
        LocalSetting::setValue(QStringLiteral("tvItems/table/colums"), QStringLiteral("12:x:-1:"));
        LocalSetting::restoreHiddenColumns(&view);
        view.setModel(&model);
        LocalSetting::restoreHiddenColumns(&view);
        QVERIFY(hiddenColumns(view).isEmpty());
    }

    void widgetStateRules()
    {
        QWidget w;
        w.setObjectName(QStringLiteral("printWindow"));
        w.resize(300, 200);
        w.move(40, 50);
        LocalSetting::saveSize(&w);
        LocalSetting::savePos(&w);
        QWidget other;
        other.setObjectName(QStringLiteral("printWindow"));
        LocalSetting::restoreSize(&other);
        LocalSetting::restorePos(&other);
        QCOMPARE(other.size(), QSize(300, 200));
        QCOMPARE(other.pos(), QPoint(40, 50));

        LocalSetting::setValue(QStringLiteral("printWindow/geometry/size"), QSize(0, 300));
        LocalSetting::setValue(QStringLiteral("printWindow/geometry/pos"), QPoint(0, 0));
        other.resize(111, 222);
        other.move(7, 8);
        LocalSetting::restoreSize(&other);
        LocalSetting::restorePos(&other);
        QCOMPARE(other.size(), QSize(111, 222));
        QCOMPARE(other.pos(), QPoint(7, 8));

        QWidget hidden;
        hidden.setObjectName(QStringLiteral("panel"));
        LocalSetting::saveHide(&hidden);
        QWidget shown;
        shown.setObjectName(QStringLiteral("panel"));
        shown.show();
        LocalSetting::restoreHide(&shown);
        QVERIFY(shown.isHidden());
    }

    void buttonAndEditState()
    {
        QCheckBox box(QStringLiteral("自动出库"));
        box.setObjectName(QStringLiteral("cbAuto"));
        box.setChecked(true);
        LocalSetting::restoreChecked(&box);
        QVERIFY(!box.isChecked());
        box.setChecked(true);
        LocalSetting::saveChecked(&box);
        box.setChecked(false);
        LocalSetting::restoreChecked(&box);
        QVERIFY(box.isChecked());

        QPushButton button(QStringLiteral("原文"));
        button.setObjectName(QStringLiteral("pbWizard"));
        LocalSetting::restoreButtonText(&button);
        QCOMPARE(button.text(), QStringLiteral("原文"));
        QLineEdit edit(QStringLiteral("宽度"));
        edit.setObjectName(QStringLiteral("leWizard"));
        LocalSetting::saveLineEditText(&edit);
        edit.clear();
        LocalSetting::restoreLineEditText(&edit);
        QCOMPARE(edit.text(), QStringLiteral("宽度"));
        edit.setText(QString());
        LocalSetting::saveLineEditText(&edit);
        edit.setText(QStringLiteral("keep"));
        LocalSetting::restoreLineEditText(&edit);
        QCOMPARE(edit.text(), QStringLiteral("keep"));
    }

    void unnamedWidgetsShareOneKey()
    {
        QWidget a;
        a.resize(123, 45);
        LocalSetting::saveSize(&a);
        QCOMPARE(LocalSetting::value(QStringLiteral("geometry/size")).toSize(), QSize(123, 45));
        QWidget b;
        LocalSetting::restoreSize(&b);
        QCOMPARE(b.size(), QSize(123, 45));
    }

    void derivedSettingsLiveApart()
    {
        const ScreenSetting screen;
        screen.setLastLocation(QStringLiteral("/srv/screen/list.xls"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("quarn_screen"));
        LocalSetting::setLastLocation(QStringLiteral("/srv/desk/orders.xls"));
        QCOMPARE(screen.getLastLocation(), QStringLiteral("/srv/screen"));
        QCOMPARE(LocalSetting::getLastLocation(), QStringLiteral("/srv/desk"));
        QVERIFY(QFile::exists(settingsFile(QStringLiteral("quarn_screen"))));

        screen.setValue(QStringLiteral("watch_steps"), QStringLiteral("下料"));
        QVERIFY(!LocalSetting::value(QStringLiteral("watch_steps")).isValid());
        QCOMPARE(screen.stringValue(QStringLiteral("watch_steps"), QStringLiteral("x")), QStringLiteral("下料"));
        QCOMPARE(screen.stringValue(QStringLiteral("absent"), QStringLiteral("x")), QStringLiteral("x"));
        screen.setValue(QStringLiteral("empty"), "");
        QCOMPARE(screen.stringValue(QStringLiteral("empty"), QStringLiteral("x")), QString());
        QVERIFY(!screen.value(QStringLiteral("absent")).isValid());
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("quarn_screen"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("korvel"));

        QStandardItemModel model(1, 4);
        QTableView view;
        view.setObjectName(QStringLiteral("tvScreen"));
        view.setModel(&model);
        view.hideColumn(2);
        screen.saveHiddenColumns(&view);
        QCOMPARE(screen.value(QStringLiteral("tvScreen/table/colums")).toString(), QStringLiteral("2:"));
        QTableView again;
        again.setObjectName(QStringLiteral("tvScreen"));
        again.setModel(&model);
        screen.restoreHiddenColumns(&again);
        QCOMPARE(hiddenColumns(again), QList<int> { 2 });
        LocalSetting::restoreHiddenColumns(&again);
        QCOMPARE(hiddenColumns(again), QList<int> { 2 });
    }
};

QTEST_MAIN(TestLocalSetting)
#include "tst_localsetting.moc"
