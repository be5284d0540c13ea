/*
 * Turns the schema script into statements and table descriptions, and creates a database or single
 * tables from them. The constructor splits the script with the tokenizer, and readCreate() takes
 * each CREATE TABLE apart, handing the entries of its column list to readColumnListEntry(). Seed
 * inserts are attached to the table they fill. create() runs the whole script and then adds the
 * super user when it is missing, while createTables() runs only the CREATE statements of the
 * tables named. The static functions load the script file anew on each call.
 */
#include "shippedschema.h"

#include "passwordhash.h"
#include "programdir.h"
#include "recordsql.h"
#include "sqltokenizer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The name a token gives: a quoted name without its quotes, a word as written.
QString tokenName(const SqlToken& token, QStringView text)
{
    const QStringView piece = text.mid(token.position, token.length);
    if (token.kind != SqlToken::QuotedName)
        return piece.toString();
    // Inside the quotes a doubled backtick stands for one: `a``b` gives a`b.
    return piece.mid(1, piece.size() - 2).toString().replace(QStringLiteral("``"), QStringLiteral("`"));
}

// Reads one entry of a column list (comments already gone) into the table: a column, the primary key or a key.
void readColumnListEntry(const QString& entry, ShippedTable* table)
{
    // What starts an entry of the column list that is no column.
    static const QStringList notColumns { QStringLiteral("PRIMARY"), QStringLiteral("KEY"), QStringLiteral("UNIQUE"),
        QStringLiteral("INDEX"), QStringLiteral("CONSTRAINT"), QStringLiteral("FOREIGN"), QStringLiteral("FULLTEXT"),
        QStringLiteral("SPATIAL"), QStringLiteral("CHECK"), QStringLiteral("PERIOD") };
    static const QRegularExpression primary(
        QStringLiteral("^PRIMARY\\s+KEY\\s*(\\(.*\\))"), QRegularExpression::CaseInsensitiveOption);
    // The captures are the optional UNIQUE, the key's name and its column list with the
    // parentheses. The list runs greedily to the last closing parenthesis, so a prefix length
    // stays inside: KEY `k` (`a`(10),`b`) gives (`a`(10),`b`).
    static const QRegularExpression key(QStringLiteral("^(UNIQUE\\s+)?(?:KEY|INDEX)\\s+`((?:[^`]|``)+)`\\s*(\\(.*\\))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression quoted(QStringLiteral("`((?:[^`]|``)+)`"));
    if (entry.isEmpty())
        return;
    SqlTokenizer tokenizer;
    SqlToken token;
    qsizetype at = 0;
    do
        tokenizer.next(entry, at, &token);
    while (token.kind == SqlToken::Space && (at += token.length) < entry.size());
    // A quoted name is a column whatever it spells, so a column called `key` is not taken for a
    // key; a bare word is one only when it is not in notColumns.
    const bool named = token.kind == SqlToken::QuotedName
        || (token.kind == SqlToken::Word
            && !notColumns.contains(QStringView(entry).mid(token.position, token.length).toString().toUpper()));
    if (named) {
        const QString column = tokenName(token, entry);
        table->columns << column;
        // All that follows the name is kept as the definition: `id` INT NOT NULL is stored under
        // id as INT NOT NULL.
        table->definitions.insert(column, entry.mid(token.position + token.length).trimmed());
        return;
    }
    const QRegularExpressionMatch p = primary.match(entry);
    if (p.hasMatch()) {
        // Kept with its parentheses, while primaryColumns gets the bare names: (`a`,`b`) adds a
        // and b.
        table->primaryKey = p.captured(1);
        for (auto it = quoted.globalMatch(table->primaryKey); it.hasNext();)
            table->primaryColumns << it.next().captured(1);
        return;
    }
    const QRegularExpressionMatch k = key.match(entry);
    // Foreign keys, checks and other entries that match neither pattern get no field of their own;
    // they remain only in the text of the CREATE statement.
    if (!k.hasMatch())
        return;
    const QString name = k.captured(2).replace(QStringLiteral("``"), QStringLiteral("`"));
    table->keys << name;
    table->keyColumns.insert(name, k.captured(3));
    if (!k.captured(1).isEmpty())
        table->uniqueKeys.insert(name);
}

} // namespace

// Finds a column whatever the case of the name and returns the script's own spelling, or a null
// string when there is none. The lookups in columnEntry() and place() compare exactly, so they
// need this spelling.
QString ShippedTable::column(const QString& name) const
{
    for (const QString& c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

QString ShippedTable::columnEntry(const QString& column) const
{
    QString quoted = column;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QStringLiteral("` ") + definitions.value(column);
}

QString ShippedTable::place(const QString& column) const
{
    const qsizetype at = columns.indexOf(column);
    // With columns a, b, c, the place of c is AFTER `b` and that of a is FIRST. A name not in the
    // list has index -1 and gives FIRST too.
    return at <= 0 ? QStringLiteral("FIRST") : QStringLiteral("AFTER `%1`").arg(columns.at(at - 1));
}

ShippedSchema::ShippedSchema(const QString& script)
    : m_statements(splitStatements(script))
{
    static const QRegularExpression seed(
        QStringLiteral("^INSERT\\s+IGNORE\\s+INTO\\s+`([^`]+)`"), QRegularExpression::CaseInsensitiveOption);
    // The order of the script counts: a seed is attached only when its table's CREATE came before
    // it, and the first CREATE of a name wins. Statements that fit neither case are still in
    // m_statements, which create() runs in full.
    for (const QString& statement : std::as_const(m_statements)) {
        const QRegularExpressionMatch m = seed.match(statement);
        if (m.hasMatch()) {
            if (m_index.contains(m.captured(1)))
                m_tables[m_index.value(m.captured(1))].seeds << statement;
            continue;
        }
        ShippedTable table = readCreate(statement);
        if (!table.isValid() || m_index.contains(table.name))
            continue;
        m_index.insert(table.name, m_tables.size());
        m_tables << table;
    }
}

ShippedSchema ShippedSchema::load()
{
    QFile file(scriptPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read the schema script %s", qPrintable(file.fileName()));
        // An unreadable script still yields a schema object, with no statements and no tables;
        // create() tests isValid() before it goes on.
        return ShippedSchema(QString());
    }
    return ShippedSchema(QString::fromUtf8(file.readAll()));
}

QString ShippedSchema::scriptPath()
{
    return programDir() + QStringLiteral("/schema.sql");
}

QString ShippedSchema::superUserName()
{
    return QStringLiteral("tramb");
}

QStringList ShippedSchema::tableNames() const
{
    QStringList names;
    for (const ShippedTable& table : m_tables)
        names << table.name;
    return names;
}

// The reference points into this schema, or to a shared empty table when the name is unknown, so
// callers test isValid() and must not keep it longer than the schema lives.
const ShippedTable& ShippedSchema::table(const QString& name) const
{
    static const ShippedTable none;
    const auto at = m_index.constFind(name);
    return at == m_index.cend() ? none : m_tables.at(*at);
}

QStringList ShippedSchema::splitStatements(const QString& script)
{
    QStringList out;
    QString current;
    auto flush = [&]() {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    // Cut where the server cuts: the text of an executable comment is statement text, a plain comment is not.
    SqlTokenizer tokenizer;
    SqlToken token;
    for (qsizetype at = 0; at < script.size(); at += token.length) {
        tokenizer.next(script, at, &token);
        if (token.kind == SqlToken::Comment)
            current += QLatin1Char(' ');
        else if (token.isSymbol(';', script) && !tokenizer.inExecutable())
            flush();
        else
            current += QStringView(script).mid(token.position, token.length);
    }
    // The last statement may lack its semicolon.
    flush();
    return out;
}

// Describes the table a CREATE TABLE statement makes; any other statement, or one whose column
// list never closes, gives an invalid table, which the constructor skips.
ShippedTable ShippedSchema::readCreate(const QString& statement)
{
    ShippedTable table;
    // The words before the column list: CREATE TABLE, IF NOT EXISTS, the name.
    QStringList words;
    QString created;
    QString entry;
    QString options;
    // 0 before the column list, 1 directly in it, more inside nested parentheses. Only a comma at
    // depth 1 ends an entry, so the one in DECIMAL(10,2) does not split the column.
    int depth = 0;
    bool afterList = false;
    SqlTokenizer tokenizer;
    SqlToken token;
    for (qsizetype at = 0; at < statement.size(); at += token.length) {
        tokenizer.next(statement, at, &token);
        const QStringView piece = QStringView(statement).mid(token.position, token.length);
        if (token.kind == SqlToken::Comment) {
            created += QLatin1Char(' ');
            (afterList ? options : entry) += QLatin1Char(' ');
            continue;
        }
        if (token.isSymbol(';', statement))
            break;
        created += piece;
        if (afterList) {
            options += piece;
            continue;
        }
        if (depth == 0) {
            if (token.isSymbol('(', statement)) {
                // TABLE is looked for between the first word and the last, since the last is the
                // name. CREATE TABLE IF NOT EXISTS `x` gives six words and the name x, while
                // INSERT INTO `x` (...) is turned away here.
                if (words.size() < 3 || words.first().toUpper() != QLatin1String("CREATE")
                    || !words.mid(1, words.size() - 2).contains(QLatin1String("TABLE"), Qt::CaseInsensitive))
                    return ShippedTable();
                table.name = words.last();
                depth = 1;
            } else if (token.kind == SqlToken::Word || token.kind == SqlToken::QuotedName) {
                words << tokenName(token, statement);
            }
            continue;
        }
        // The condition for a closing parenthesis also lowers the depth. A nested one leaves it
        // above 0 and is added to the entry below; the one that brings it to 0 ends the list and
        // the last entry, which no comma follows.
        if (token.isSymbol('(', statement)) {
            ++depth;
        } else if (token.isSymbol(')', statement) && --depth == 0) {
            readColumnListEntry(entry.trimmed(), &table);
            afterList = true;
            continue;
        } else if (depth == 1 && token.isSymbol(',', statement)) {
            readColumnListEntry(entry.trimmed(), &table);
            entry.clear();
            continue;
        }
        entry += piece;
    }
    if (!afterList)
        return ShippedTable();
    table.create = created.trimmed();
    table.options = options.trimmed();
    return table;
}

QString ShippedSchema::createStatement(const QString& table)
{
    // The schema is a temporary that goes at the end of this statement, so the text is returned as
    // a copy.
    return load().table(table).create;
}

bool ShippedSchema::create(QSqlDatabase db, const QString& superUserPassword, QString* error)
{
    const ShippedSchema schema = load();
    if (!schema.isValid()) {
        if (error)
            *error = QStringLiteral("无法读取数据库脚本 %1").arg(scriptPath());
        return false;
    }
    QSqlQuery query(db);
    // Stops at the first statement that fails. Tables created before it stay, since the server
    // commits each CREATE TABLE by itself.
    for (const QString& statement : schema.statements()) {
        if (!RecordSql::run(db, query, statement)) {
            if (error)
                *error = query.lastError().text() + QLatin1Char('\n') + statement.left(200);
            return false;
        }
    }
    QSqlQuery check(db);
    check.prepare(QStringLiteral("SELECT COUNT(*) FROM `user` WHERE `username` = ?"));
    check.addBindValue(superUserName());
    if (!check.exec() || !check.next()) {
        if (error)
            *error = check.lastError().text();
        return false;
    }
    // An account that is already there keeps its password; superUserPassword is used only when the
    // account is missing.
    if (check.value(0).toInt() > 0)
        return true;
    const QString hashed = PasswordHash::hash(superUserPassword);
    // An empty hash means hashing failed; stopping here keeps an account from being stored with an
    // empty password.
    if (hashed.isEmpty()) {
        if (error)
            *error = QStringLiteral("password hashing failed");
        return false;
    }
    QSqlQuery insert(db);
    if (!RecordSql::run(db, insert,
            QStringLiteral("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, ?, ?, ?)"),
            { superUserName(), hashed, -1, QStringLiteral("") })) {
        if (error)
            *error = insert.lastError().text();
        return false;
    }
    return true;
}

bool ShippedSchema::createTables(const QStringList& tables, QSqlDatabase db)
{
    // Held for the whole loop, because the table references below point into it.
    const ShippedSchema schema = load();
    QSqlQuery q(db);
    // Tables are made in the order given, so one that refers to another must come after it. The
    // seed rows are not inserted here, and a failure leaves the tables already made.
    for (const QString& name : tables) {
        const ShippedTable& table = schema.table(name);
        if (!table.isValid()) {
            qWarning("the schema script defines no table %s", qPrintable(name));
            return false;
        }
        if (!RecordSql::run(db, q, table.create)) {
            qWarning("cannot create table %s: %s", qPrintable(name), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}
