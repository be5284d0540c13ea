#include "loginhangtest.h"

#include <QApplication>
#include <QtTest>

using namespace LoginHangTest;

// A login on the server's computer while another session holds the table of the accounts: the login's statements
// wait within its limits, the user is told that the server did not answer, and once the table is let go a login goes
// through.
class TstLoginHeld : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(TestSupport::makeOwnServerProgramDir(&m_settings)); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void serverHangs_data()
    {
        hangColumns();
        QTest::newRow("accounts held by another session") << false << true << "没有回答";
    }
    void serverHangs() { LoginHangTest::serverHangs(m_settings); }

private:
    DbConfig m_settings;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TstLoginHeld test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loginheld.moc"
