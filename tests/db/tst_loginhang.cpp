#include "loginhangtest.h"

#include <QApplication>
#include <QtTest>

using namespace LoginHangTest;

// A login on the server's computer while the server hangs (the process stopped, not killed): every wait of the login
// ends within the login's limits, the user is told that the server did not answer, and once the server answers again
// a login goes through.
class TstLoginHang : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(TestSupport::makeOwnServerProgramDir(&m_settings)); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void serverHangs_data()
    {
        hangColumns();
        QTest::newRow("first login, server stopped") << true << false << "没有回答";
        QTest::newRow("later login, server stopped") << false << false << "没有回答";
    }
    void serverHangs() { LoginHangTest::serverHangs(m_settings); }

private:
    DbConfig m_settings;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TstLoginHang test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loginhang.moc"
