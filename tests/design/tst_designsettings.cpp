/*
 * Checks the tile display settings through their dialog: what it shows at first, what its save
 * button stores, and what its close button leaves alone. The four keys are cleared before each
 * test, so each starts from the defaults. Values typed into the dialog go to the settings and are
 * read back in two ways, raw and through getters that replace unusable sizes by 160. The last test
 * works on files instead, emptying the picture cache folder with the dialog's button.
 */
#include "designmodel.h"
#include "designsettingdlg.h"
#include "designtest.h"
#include "localsetting.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

// The per-user tile display settings and the picture cache folder.
class TestDesignSettings : public QObject {
    Q_OBJECT

private:
    // Finds a widget by type and object name. The result is null if either does not match, so
    // renaming a widget in the dialog breaks these tests.
    template <typename T> static T* child(QWidget* w, const char* name) { return w->findChild<T*>(name); }

    static void clearKeys()
    {
        // An invalid QVariant is set through LocalSetting first, then the keys are removed from
        // QSettings itself, so that no value from an earlier test is left.
        for (const char* key : { "icon_show", "icon_height", "icon_width", "icon_cache" })
            LocalSetting::setValue(key, QVariant());
        QSettings settings("korvel", "quarn");
        for (const char* key : { "icon_show", "icon_height", "icon_width", "icon_cache" })
            settings.remove(key);
    }

private slots:
    void initTestCase() { QVERIFY(!TestSupport::makeProgramDir().isEmpty()); }
    void init() { clearKeys(); }

    void freshWorkstation()
    {
        DesignSettingDlg dlg;
        QCOMPARE(child<QLineEdit>(&dlg, "leHeight")->text(), QString("160"));
        QCOMPARE(child<QLineEdit>(&dlg, "leWidth")->text(), QString("160"));
        QVERIFY(!child<QCheckBox>(&dlg, "cbShowPic")->isChecked());
        QVERIFY(child<QGroupBox>(&dlg, "gbCache")->isChecked());
    }

    void saveStoresAllFour_data()
    {
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("storedHeight");
        QTest::addColumn<int>("readHeight");
        QTest::addColumn<int>("readWidth");
        QTest::newRow("plain") << "120"
                               << "90" << 120 << 120 << 90;
        // The raw 0 is kept in the settings; only the getter turns it into 160.
        QTest::newRow("zero reads as 160") << "0"
                                           << "90" << 0 << 160 << 90;
        QTest::newRow("negative reads as 160") << "-5"
                                               << "-1" << -5 << 160 << 160;
        // Text that is no number is refused by the field's name (see the number forms' test); an empty size is
        // none, the default.
        QTest::newRow("empty is stored as 0") << ""
                                              << "12" << 0 << 160 << 12;
    }
    void saveStoresAllFour()
    {
        QFETCH(QString, height);
        QFETCH(QString, width);
        QFETCH(int, storedHeight);
        QFETCH(int, readHeight);
        QFETCH(int, readWidth);
        DesignSettingDlg dlg;
        child<QLineEdit>(&dlg, "leHeight")->setText(height);
        child<QLineEdit>(&dlg, "leWidth")->setText(width);
        child<QCheckBox>(&dlg, "cbShowPic")->setChecked(true);
        child<QGroupBox>(&dlg, "gbCache")->setChecked(false);
        child<QPushButton>(&dlg, "pbSave")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // This reads the stored number, the next two lines the size put to use. For "-5" that is
        // -5 against 160.
        QCOMPARE(LocalSetting::value("icon_height").toInt(), storedHeight);
        QCOMPARE(LocalSetting::getIconHeight(), readHeight);
        QCOMPARE(LocalSetting::getIconWidth(), readWidth);
        // A ticked cbShowPic means that the icons are hidden, the reverse of what its name
        // suggests.
        QVERIFY(LocalSetting::isIconHidden());
        QVERIFY(!LocalSetting::isIconCache());
        // A newly opened dialog fills in the size put to use, so a stored 0 shows as 160.
        DesignSettingDlg again;
        QCOMPARE(again.findChild<QLineEdit*>("leHeight")->text(), QString::number(readHeight));
    }

    void closeStoresNothing()
    {
        DesignSettingDlg dlg;
        child<QLineEdit>(&dlg, "leHeight")->setText("77");
        child<QPushButton>(&dlg, "pbClose")->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The key was cleared before the test, so 160 is the default and the typed 77 went
        // nowhere.
        QCOMPARE(LocalSetting::getIconHeight(), 160);
    }

    // Files of the cache folder go; a sub-folder and its content stay.
    void clearCache()
    {
        const QString dir = DesignModel::picCacheDir();
        // The folder may be left from an earlier run; it goes first so that the first click meets
        // no folder at all.
        QDir(dir).removeRecursively();
        DesignSettingDlg dlg;
        child<QPushButton>(&dlg, "pbClearTemp")->click(); // no folder: nothing happens
        QVERIFY(QDir().mkpath(dir + "/sub"));
        for (const QString& f : { dir + "/1.png", dir + "/.hidden.png", dir + "/sub/2.png" }) {
            // The QFile is local to the loop, so each file is closed before the button tries to
            // delete it.
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        child<QPushButton>(&dlg, "pbClearTemp")->click();
        QVERIFY(!QFile::exists(dir + "/1.png"));
        QVERIFY(QFile::exists(dir + "/sub/2.png"));
    }
};

QTEST_MAIN(TestDesignSettings)
#include "tst_designsettings.moc"
