#include "testsupport.h"

#include "programdir.h"
#include "shippedschema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
QString g_database;
QStringList g_extraDatabases;
std::unique_ptr<QTemporaryDir> g_programDir;
QString g_lastTitle;
QString g_lastText;

QString serverDir()
{
    return qEnvironmentVariable("QUARN_TESTSERVER");
}

QString adminConnection()
{
    const QString name = QStringLiteral("quarn_test_admin");
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(TestDb::host());
        db.setPort(TestDb::port());
        db.setUserName(TestDb::user());
        db.setPassword(TestDb::password());
        db.open();
    }
    return name;
}

QString stripMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}
}

QString TestDb::host()
{
    return QStringLiteral("127.0.0.1");
}

int TestDb::port()
{
    QFile f(serverDir() + QStringLiteral("/port"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

QString TestDb::database()
{
    return g_database;
}
QString TestDb::user()
{
    return QStringLiteral("root");
}
QString TestDb::password()
{
    return QString();
}

QString TestDb::createEmptyDatabase(const QString& suffix)
{
    QSqlDatabase admin = QSqlDatabase::database(adminConnection());
    const QString name = QStringLiteral("t_%1_%2_%3")
                             .arg(QCoreApplication::applicationName())
                             .arg(QCoreApplication::applicationPid())
                             .arg(suffix)
                             .replace(QLatin1Char('-'), QLatin1Char('_'));
    QSqlQuery q(admin);
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name))) {
        qWarning("cannot create test database: %s", qPrintable(q.lastError().text()));
        return QString();
    }
    g_extraDatabases << name;
    return name;
}

bool TestDb::setUp(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        qWarning("%s", qPrintable(text));
        return false;
    };
    if (port() == 0)
        return fail(QStringLiteral("no test server (QUARN_TESTSERVER=%1)").arg(serverDir()));
    if (!QSqlDatabase::database(adminConnection()).isOpen())
        return fail(QStringLiteral("cannot reach the test server: %1")
                        .arg(QSqlDatabase::database(adminConnection()).lastError().text()));
    const QString stage = qEnvironmentVariable("QUARN_STAGE");
    if (!stage.isEmpty() && programDir() == QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()))
        setProgramDir(stage);
    g_database = createEmptyDatabase(QStringLiteral("main"));
    if (g_database.isEmpty())
        return fail(QStringLiteral("cannot create the test database"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    db.setHostName(host());
    db.setPort(port());
    db.setUserName(user());
    db.setPassword(password());
    db.setDatabaseName(g_database);
    if (!db.open())
        return fail(db.lastError().text());
    QString message;
    if (!ShippedSchema::create(db, QStringLiteral("tramb"), &message))
        return fail(QStringLiteral("shipped schema: ") + message);
    return true;
}

void TestDb::tearDown()
{
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase admin = QSqlDatabase::database(adminConnection());
    QSqlQuery q(admin);
    for (const QString& name : std::as_const(g_extraDatabases))
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    g_extraDatabases.clear();
    g_database.clear();
}

QString TestSupport::makeProgramDir()
{
    const QString stage = qEnvironmentVariable("QUARN_STAGE");
    g_programDir = std::make_unique<QTemporaryDir>();
    if (!g_programDir->isValid())
        return QString();
    const QString target = g_programDir->path();
    if (!stage.isEmpty()) {
        QDirIterator it(stage, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString rel = QDir(stage).relativeFilePath(file);
            // The server folders are large and private to a running program; tests make their own.
            if (rel.startsWith(QLatin1String("server")))
                continue;
            QDir().mkpath(QFileInfo(target + QLatin1Char('/') + rel).absolutePath());
            QFile::copy(file, target + QLatin1Char('/') + rel);
        }
    }
    setProgramDir(target);
    return programDir();
}

int TestSupport::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

namespace {
void answerLater(const QString& buttonText, bool useDefault, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    const int step = 20;
    QObject::connect(timer, &QTimer::timeout, timer, [=]() {
        *elapsed += step;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            g_lastTitle = modal->windowTitle();
            QStringList texts;
            for (QLabel* label : modal->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            g_lastText = texts.join(QLatin1Char('\n'));
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                if (!b->isVisible())
                    continue;
                if (!useDefault && stripMnemonic(b->text()) == buttonText) {
                    chosen = b;
                    break;
                }
                if (useDefault) {
                    auto* pb = qobject_cast<QPushButton*>(b);
                    if (pb && pb->isDefault())
                        chosen = b;
                }
            }
            if (chosen) {
                timer->stop();
                timer->deleteLater();
                chosen->click();
                return;
            }
            if (useDefault) {
                if (auto* dlg = qobject_cast<QDialog*>(modal)) {
                    timer->stop();
                    timer->deleteLater();
                    dlg->reject();
                    return;
                }
            }
        }
        if (*elapsed >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
            // A modal that does not offer the button must not hang the test: close it.
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                qWarning("no button \"%s\" on dialog \"%s\"; rejecting it", qPrintable(buttonText),
                    qPrintable(dlg->windowTitle()));
                dlg->reject();
            }
        }
    });
    timer->start(step);
}
}

void DialogAnswer::press(const QString& buttonText, int timeoutMs)
{
    answerLater(buttonText, false, timeoutMs);
}
void DialogAnswer::pressDefault(int timeoutMs)
{
    answerLater(QString(), true, timeoutMs);
}
QString DialogAnswer::lastTitle()
{
    return g_lastTitle;
}
QString DialogAnswer::lastText()
{
    return g_lastText;
}
