#include "chineseui.h"
#include "programdir.h"
#include "testsupport.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// The program reads Chinese on a machine set to something else: the toolkit's own buttons and
// dialogs, and dates and numbers.
class TestChineseUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QLocale().language(), QLocale::C);
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QVERIFY(installChineseUi());
    }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是(Y)");
        QTest::newRow("save") << int(QDialogButtonBox::Save) << QStringLiteral("保存");
    }

    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto standard = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box { standard };
        QCOMPARE(box.button(standard)->text().remove(QLatin1Char('&')), text);
        QMessageBox message(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("x"), QMessageBox::Ok);
        QCOMPARE(message.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("确定"));
    }

    void datesAndNumbers()
    {
        const QDate date(2026, 12, 14);
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QCOMPARE(QLocale().toString(date, QLocale::LongFormat).left(11), QStringLiteral("2026年12月14日"));
        QCOMPARE(QLocale().toString(1234567.5, 'f', 1), QStringLiteral("1,234,567.5"));
        QDateEdit edit(date);
        QVERIFY2(!edit.text().contains(QStringLiteral("Dec")), qPrintable(edit.text()));
        QVERIFY2(edit.text().contains(QStringLiteral("2026")), qPrintable(edit.text()));
        QCOMPARE(edit.locale().language(), QLocale::Chinese);
    }
};

int main(int argc, char** argv)
{
    // A machine set to another language than Chinese.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qputenv("LANGUAGE", "C");
    QApplication app(argc, argv);
    TestChineseUi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chineseui.moc"
