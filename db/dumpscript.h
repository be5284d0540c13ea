#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>

#include "sqltokenizer.h"

class QIODevice;

// Reads a backup file of the dump tool one statement at a time and lets through only what rebuilds
// the tables and rows of one database: the session settings the dump tool writes (in the character sets it
// writes for this program), DROP TABLE, CREATE TABLE of a column list and table options,
// LOCK/UNLOCK TABLES, ALTER TABLE … DISABLE/ENABLE KEYS, INSERT/REPLACE of plain values and COMMIT,
// each on tables named without a database. The statements that create, drop or choose the dump's
// own database are passed over: where the tables go is the caller's choice. Anything else (accounts,
// grants, plugins, files, server settings, other databases, commands of the command-line client)
// stops the reading with the line it stands on, so that a file can be judged whole before any of it
// reaches the server. Statements are read as the server that runs them reads them: which executable
// comments hold statement text depends on that server's version.
class DumpScript {
public:
    explicit DumpScript(QIODevice* in, int serverVersion = SqlTokenizer::DefaultServerVersion);

    enum Step { Statement, End, Refused };
    // The next statement to run (its text without the closing semicolon), the end of the file, or a
    // refusal (refusal() says why). The statement's bytes may be those of the reader's own buffer: they stay
    // valid until the next call only (a copy that outlives it needs its own bytes).
    Step next(QByteArray* statement);
    QString refusal() const { return m_refusal; }
    // The database the dump's own lines name; empty when it names none.
    QString database() const { return m_database; }
    // How far into the file reading has come, in bytes.
    qint64 position() const;
    // At the end: whether the file ends with the line the dump tool writes last (a file cut short lacks it).
    bool complete() const { return m_finished; }
    // The CREATE TABLE statements read so far.
    int tablesCreated() const { return m_tablesCreated; }

    // What the statement next() gave last does to a table; Other for settings, locks and the like.
    enum Kind { Other, CreateTable, Rows };
    Kind kind() const { return m_kind; }
    // The table a CREATE TABLE, INSERT or REPLACE names.
    QString table() const { return m_table; }
    // The columns a CREATE TABLE defines, in their order, or those an INSERT or REPLACE lists (none when it
    // lists none). Names written without quotes are in upper case.
    QStringList columns() const { return m_columns; }
    // The rows of values an INSERT or REPLACE gives, each value as text (a null array for NULL); a text longer
    // than a setting's value is given as one byte 0x01, such a number as 0.
    QList<QByteArrayList> rows() const;

private:
    struct Token {
        enum Type { Word, Name, String, Number, UserVar, SystemVar, Punct };
        Type type;
        QByteArray text; // upper case for words and variables; strings kept only when short
    };
    enum Verdict { Run, Skip, Refuse };

    bool fill();
    bool nextToken(SqlToken* token);
    void take(const SqlToken& token);
    bool refuse(const QString& why);
    bool readStatement(QByteArray* statement, QList<Token>* tokens, bool* atEnd);
    static Token judged(const SqlToken& token, QByteArrayView bytes);
    Verdict judge(const QList<Token>& tokens, QString* why);
    bool databaseLine(const QList<Token>& tokens, int nameAt, QString* why);
    bool judgeSet(const QList<Token>& tokens);
    void describe(const QList<Token>& tokens);

    QIODevice* m_in;
    SqlTokenizer m_tokenizer;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    // Where the statement being read starts in the buffer; -1 between statements.
    qsizetype m_held = -1;
    bool m_eof = false;
    qint64 m_consumed = 0;
    int m_line = 1;
    int m_statementLine = 1;
    bool m_finished = false;
    int m_tablesCreated = 0;
    QList<Token> m_tokens;
    Kind m_kind = Other;
    QString m_table;
    QStringList m_columns;
    QString m_refusal;
    QString m_database;
    // Which session setting a user variable keeps (`SET @OLD_SQL_MODE=@@SQL_MODE`): only that
    // setting may be put back from it.
    QHash<QByteArray, QByteArray> m_saved;
};
