#include "createusertables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

bool createUserTables()
{
    const QStringList statements {
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (  `id` int(11) NOT NULL auto_increment,  `username` "
                       "varchar(255) collate utf8_unicode_ci default NULL,  `password` varchar(255) collate "
                       "utf8_unicode_ci default NULL,  `pri` int(11) default NULL,  `role` varchar(20) collate "
                       "utf8_unicode_ci default NULL,  PRIMARY KEY  (`id`)  ); ")
            .arg(QStringLiteral("user")),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `privilege` (  `id` int(11) NOT NULL auto_increment,  `role_id` "
                       "int(11) default NULL,  `name` varchar(20) default NULL,  PRIMARY KEY  (`id`)  )"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `role` (  `id` int(11) NOT NULL auto_increment,  `role` "
                       "varchar(32) default NULL,  `note` text,  PRIMARY KEY  (`id`)  )"),
    };
    QSqlQuery q;
    for (const QString& statement : statements) {
        if (!q.exec(statement)) {
            qWarning("cannot create access table: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}
