#include "passwordhash.h"

#include <QtTest>

class TestPasswordHash : public QObject {
    Q_OBJECT
    // New hashes at the least cost until the scope ends, then at the program's own again.
    static auto leastCost()
    {
        PasswordHash::setCost(PasswordHash::Cost::Least);
        return qScopeGuard([] { PasswordHash::setCost(PasswordHash::Cost::Interactive); });
    }

private slots:
    void verifiesOnlyTheRightPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << QStringLiteral("tramb");
        QTest::newRow("chinese") << QStringLiteral("门窗密码");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << QStringLiteral("x' OR '1'='1");
    }
    // What a row shows does not depend on the cost, which costOfNewHashes covers: each row hashes at the least.
    void verifiesOnlyTheRightPassword()
    {
        QFETCH(QString, password);
        const auto cost = leastCost();
        const QString stored = PasswordHash::hash(password);
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(password) || password.isEmpty());
        QVERIFY(PasswordHash::verify(stored, password));
        QVERIFY(!PasswordHash::verify(stored, password + QLatin1Char('x')));
    }
    void saltsEachHash()
    {
        const auto cost = leastCost();
        QVERIFY(PasswordHash::hash("a") != PasswordHash::hash("a"));
    }
    // The program hashes at the interactive cost; the least cost, for test runs, still makes a salted argon2id
    // hash that verifies, and hashes made at either cost verify whatever the cost set now.
    void costOfNewHashes()
    {
        const QString interactive = PasswordHash::hash("门窗");
        QVERIFY2(interactive.startsWith("$argon2id$v=19$m=65536,t=2,"), qPrintable(interactive));
        PasswordHash::setCost(PasswordHash::Cost::Least);
        const QString least = PasswordHash::hash("门窗");
        PasswordHash::setCost(PasswordHash::Cost::Interactive);
        QVERIFY2(least.startsWith("$argon2id$v=19$m=8,t=1,"), qPrintable(least));
        QVERIFY(PasswordHash::verify(least, "门窗"));
        QVERIFY(!PasswordHash::verify(least, "门"));
        QVERIFY(PasswordHash::verify(interactive, "门窗"));
        QVERIFY(PasswordHash::hash("门窗").startsWith("$argon2id$v=19$m=65536,t=2,"));
    }
    void clearTextNeverMatchesAsHash()
    {
        QVERIFY(!PasswordHash::isHash(QStringLiteral("tramb")));
        QVERIFY(!PasswordHash::verify(QStringLiteral("tramb"), QStringLiteral("tramb")));
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
