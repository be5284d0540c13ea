#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class QIODevice;

// Reads a backup file of the dump tool one statement at a time and lets through only what rebuilds
// the tables and rows of one database: the session settings the dump tool writes, DROP/CREATE TABLE,
// LOCK/UNLOCK TABLES, ALTER TABLE … DISABLE/ENABLE KEYS, INSERT/REPLACE of plain values and COMMIT,
// each on tables named without a database. The statements that create, drop or choose the dump's
// own database are passed over: where the tables go is the caller's choice. Anything else (accounts,
// grants, plugins, files, server settings, other databases, commands of the command-line client)
// stops the reading with the line it stands on, so that a file can be judged whole before any of it
// reaches the server.
class DumpScript {
public:
    explicit DumpScript(QIODevice* in);

    enum Step { Statement, End, Refused };
    // The next statement to run (its text without the closing semicolon), the end of the file, or a
    // refusal (refusal() says why).
    Step next(QByteArray* statement);
    QString refusal() const { return m_refusal; }
    // The database the dump's own lines name; empty when it names none.
    QString database() const { return m_database; }
    // How far into the file reading has come, in bytes.
    qint64 position() const;

private:
    struct Token {
        enum Type { Word, Name, String, Number, UserVar, SystemVar, Punct };
        Type type;
        QByteArray text; // upper case for words and variables; strings kept only when short
    };
    enum Verdict { Run, Skip, Refuse };

    bool fill(int count);
    int peek(int offset = 0);
    void take(int count = 1);
    bool refuse(const QString& why);
    bool readStatement(QByteArray* statement, QList<Token>* tokens, bool* atEnd);
    Verdict judge(const QList<Token>& tokens, QString* why);
    bool databaseLine(const QList<Token>& tokens, int nameAt, QString* why);
    bool judgeSet(const QList<Token>& tokens);

    QIODevice* m_in;
    QByteArray m_buffer;
    int m_at = 0;
    qint64 m_consumed = 0;
    int m_line = 1;
    int m_statementLine = 1;
    QByteArray m_recording;
    bool m_recordingOn = false;
    QString m_refusal;
    QString m_database;
    // Which session setting a user variable keeps (`SET @OLD_SQL_MODE=@@SQL_MODE`): only that
    // setting may be put back from it.
    QHash<QByteArray, QByteArray> m_saved;
};
