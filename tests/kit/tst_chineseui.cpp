#include "chineseui.h"
#include "programdir.h"
#include "testsupport.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The program reads Chinese on a machine set to something else: the toolkit's own buttons and
// dialogs, and dates and numbers.
class TestChineseUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The machine says C; the program says Chinese to the toolkit before it starts.
        QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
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

    // The toolkit's file dialogs list a folder's entries in Chinese: the type column and the dates.
    void fileDialogTexts()
    {
        // The toolkit's own dialog, which follows the program; a desktop's would follow the desktop.
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        QFileSystemModel model;
        QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
        const QModelIndex root = model.setRootPath(dir.path());
        QTRY_VERIFY(!loaded.isEmpty() && model.rowCount(root) == 1);
        const QModelIndex folder = model.index(0, 0, root);
        QCOMPARE(model.data(folder.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
        const QString date = model.data(folder.siblingAtColumn(3)).toString();
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QVERIFY2(!date.isEmpty() && !date.contains(latin), qPrintable(date));
        const QString header = model.headerData(2, Qt::Horizontal).toString();
        QVERIFY2(!header.isEmpty() && !header.contains(latin), qPrintable(header));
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
    prepareChineseEnvironment();
    QApplication app(argc, argv);
    TestChineseUi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chineseui.moc"
