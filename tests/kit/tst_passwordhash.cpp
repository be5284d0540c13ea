#include "passwordhash.h"

#include <QtTest>

class TestPasswordHash : public QObject {
    Q_OBJECT
private slots:
    void verifiesOnlyTheRightPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << QStringLiteral("tramb");
        QTest::newRow("chinese") << QStringLiteral("门窗密码");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << QStringLiteral("x' OR '1'='1");
    }
    void verifiesOnlyTheRightPassword()
    {
        QFETCH(QString, password);
        const QString stored = PasswordHash::hash(password);
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(password) || password.isEmpty());
        QVERIFY(PasswordHash::verify(stored, password));
        QVERIFY(!PasswordHash::verify(stored, password + QLatin1Char('x')));
    }
    void saltsEachHash() { QVERIFY(PasswordHash::hash("a") != PasswordHash::hash("a")); }
    void clearTextNeverMatchesAsHash()
    {
        QVERIFY(!PasswordHash::isHash(QStringLiteral("tramb")));
        QVERIFY(!PasswordHash::verify(QStringLiteral("tramb"), QStringLiteral("tramb")));
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
