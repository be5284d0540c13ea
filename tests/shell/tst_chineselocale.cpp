#include "chineseui.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The desk program links the browser engine, whose library reads the machine's locale as it loads,
// before main() runs. Started as the program starts, on a machine not set to Chinese, the toolkit's
// file dialogs still show their dates in Chinese.
class TestChineseLocale : public QObject {
    Q_OBJECT
private slots:
    void fileDialogDates()
    {
        QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        QFileSystemModel model;
        QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
        const QModelIndex root = model.setRootPath(dir.path());
        QTRY_VERIFY(!loaded.isEmpty() && model.rowCount(root) == 1);
        const QString date = model.data(model.index(0, 3, root)).toString();
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QVERIFY2(!date.isEmpty() && !date.contains(latin), qPrintable(date));
    }
};

int main(int argc, char** argv)
{
    prepareChineseEnvironment(argv);
    QApplication app(argc, argv);
    TestChineseLocale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chineselocale.moc"
