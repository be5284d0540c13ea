#include "newdatabasedlg.h"

#include "adminconnection.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbtools.h"
#include "recordsql.h"
#include "serverwaitlimit.h"
#include "xinfodlg.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

NewDatabaseDlg::NewDatabaseDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbOk, &QPushButton::clicked, this, &NewDatabaseDlg::doOk);
}

NewDatabaseDlg::~NewDatabaseDlg() = default;

void NewDatabaseDlg::doOk()
{
    const QString name = leDbPre->text() + leDbName->text();
    bool ok = false;
    bool noAnswer = false;
    // The name becomes an identifier of the statement, so only plain names are taken.
    if (isPlainDatabaseName(name)) {
        DbConfig config;
        config.load();
        // A connection of its own, so that the program's default connection stays as it is.
        const QString connectionName = QStringLiteral("quarn_new_database");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(config.dbdriver, connectionName);
            db.setPort(config.port);
            db.setHostName(config.connectHost());
            db.setUserName(config.dbuser);
            db.setPassword(config.dbpwd);
            // A server that accepts and does not answer gives up the opening within the connections' limit.
            if (ServerWaitLimit::open(db, DbConnection::ConnectSeconds, &noAnswer)) {
                // The workstations' shared account may not create databases; the server's own
                // administrator does it on the server's workstation.
                AdminConnection admin;
                ok = RecordSql::exec(admin.sameServerAs(db) ? admin.database() : db,
                    QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                        .arg(name));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    if (noAnswer)
        XInfoDlg::information(this, tr("Error"), ServerWaitLimit::noAnswerText(DbConnection::ConnectSeconds));
    else if (!ok)
        XInfoDlg::information(this, tr("Error"), tr("New database error"));
}
