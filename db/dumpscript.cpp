#include "dumpscript.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QSet>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DumpScript", text);
}

// The line newer dump tools write first, to switch their own client into its sandbox mode; the
// restore runs the client in that mode anyway, so the line is taken as what it announces.
const QByteArray kSandboxLine = QByteArrayLiteral("/*M!999999\\- enable the sandbox mode */");
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Words that reach the server's files whatever statement they stand in.
const QSet<QByteArray>& fileWords()
{
    static const QSet<QByteArray> words { "LOAD_FILE", "OUTFILE", "DUMPFILE", "INFILE", "DIRECTORY", "CONNECTION" };
    return words;
}

// The session settings the dump tool writes, and what kind of value each takes.
enum class Setting { None, Switch, Charset, Collation, Text, SqlMode };

Setting settingOf(QByteArray name)
{
    name = name.toUpper();
    if (name.startsWith("@@"))
        name = name.mid(2);
    if (name.startsWith("SESSION."))
        name = name.mid(8);
    else if (name.startsWith("LOCAL."))
        name = name.mid(6);
    static const QHash<QByteArray, Setting> settings {
        { "UNIQUE_CHECKS", Setting::Switch },
        { "FOREIGN_KEY_CHECKS", Setting::Switch },
        { "SQL_NOTES", Setting::Switch },
        { "AUTOCOMMIT", Setting::Switch },
        { "CHECK_CONSTRAINT_CHECKS", Setting::Switch },
        { "SQL_QUOTE_SHOW_CREATE", Setting::Switch },
        { "CHARACTER_SET_CLIENT", Setting::Charset },
        { "CHARACTER_SET_RESULTS", Setting::Charset },
        { "COLLATION_CONNECTION", Setting::Collation },
        { "TIME_ZONE", Setting::Text },
        { "SQL_MODE", Setting::SqlMode },
    };
    return settings.value(name, Setting::None);
}

QByteArray settingKey(QByteArray name)
{
    name = name.toUpper();
    for (const char* prefix : { "@@SESSION.", "@@LOCAL.", "@@" })
        if (name.startsWith(prefix))
            return name.mid(int(qstrlen(prefix)));
    return name;
}

// The character sets the dump tool writes for this program's data. In them a backslash or a quote is never
// part of another character and the only blanks are the ASCII ones, as this reader takes them; in another
// (latin1 reads 0xA0 as a blank, gbk hides backslashes) a statement could mean one thing here and another on
// the server.
bool plainCharset(const QByteArray& value)
{
    static const QSet<QByteArray> sets { "UTF8MB4", "UTF8MB3", "UTF8" };
    return sets.contains(value.toUpper());
}

bool plainCollation(const QByteArray& value)
{
    const QByteArray upper = value.toUpper();
    const int cut = int(upper.indexOf('_'));
    return cut > 0 && plainCharset(upper.left(cut));
}

// The table options the dump tool writes after a table's column list, each with one value.
const QSet<QByteArray>& tableOptions()
{
    static const QSet<QByteArray> options { "ENGINE", "AUTO_INCREMENT", "CHARSET", "COLLATE", "COMMENT", "ROW_FORMAT",
        "PAGE_CHECKSUM", "TRANSACTIONAL", "STATS_PERSISTENT", "STATS_AUTO_RECALC", "STATS_SAMPLE_PAGES", "PACK_KEYS",
        "CHECKSUM", "TABLE_CHECKSUM", "DELAY_KEY_WRITE", "KEY_BLOCK_SIZE", "MAX_ROWS", "MIN_ROWS", "AVG_ROW_LENGTH",
        "PAGE_COMPRESSED", "PAGE_COMPRESSION_LEVEL", "ENCRYPTED", "ENCRYPTION_KEY_ID" };
    return options;
}

// Modes that change how text is read (backslashes, double quotes) would let a statement mean one
// thing here and another on the server.
bool plainSqlMode(const QByteArray& value)
{
    static const QSet<QByteArray> modes { "", "NO_AUTO_VALUE_ON_ZERO", "STRICT_TRANS_TABLES", "STRICT_ALL_TABLES",
        "ERROR_FOR_DIVISION_BY_ZERO", "NO_ENGINE_SUBSTITUTION", "NO_AUTO_CREATE_USER", "NO_ZERO_IN_DATE",
        "NO_ZERO_DATE", "ONLY_FULL_GROUP_BY", "NO_DIR_IN_CREATE", "IGNORE_BAD_TABLE_OPTIONS", "NO_UNSIGNED_SUBTRACTION",
        "NO_FIELD_OPTIONS", "NO_KEY_OPTIONS", "NO_TABLE_OPTIONS", "HIGH_NOT_PRECEDENCE", "PAD_CHAR_TO_FULL_LENGTH",
        "SIMULTANEOUS_ASSIGNMENT", "TIME_ROUND_FRACTIONAL" };
    for (const QByteArray& mode : value.toUpper().split(','))
        if (!modes.contains(mode.trimmed()))
            return false;
    return true;
}

}

DumpScript::DumpScript(QIODevice* in, int serverVersion)
    : m_in(in)
    , m_tokenizer(serverVersion)
{
}

qint64 DumpScript::position() const
{
    return m_consumed;
}

bool DumpScript::fill()
{
    if (m_eof)
        return false;
    // What was read goes, but not the statement being read: it is handed out from the buffer.
    const qsizetype done = m_held >= 0 ? qMin(m_at, m_held) : m_at;
    if (done > (1 << 20)) {
        m_buffer.remove(0, done);
        m_at -= done;
        if (m_held >= 0)
            m_held -= done;
    }
    // A long token is read again from its start after each read: reading half as much again as is held keeps
    // that to a few times its length, and the buffer to half as much again as the token. The bytes are read
    // straight into the buffer, so that they are never held twice.
    const qint64 wanted = qMax<qint64>(1 << 20, (m_buffer.size() - m_at) / 2);
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + wanted);
    const qint64 got = m_in->read(m_buffer.data() + had, wanted);
    m_buffer.resize(had + qMax<qint64>(0, got));
    if (got <= 0) {
        m_eof = true;
        return false;
    }
    return true;
}

bool DumpScript::nextToken(SqlToken* token)
{
    while (!m_tokenizer.next(QByteArrayView(m_buffer), m_at, token, !m_eof))
        fill();
    return m_at < m_buffer.size();
}

void DumpScript::take(const SqlToken& token)
{
    const QByteArrayView bytes = QByteArrayView(m_buffer).sliced(token.position, token.length);
    m_line += int(bytes.count('\n'));
    m_at = token.position + token.length;
    m_consumed += token.length;
}

bool DumpScript::refuse(const QString& why)
{
    m_refusal = why;
    return false;
}

DumpScript::Step DumpScript::next(QByteArray* statement)
{
    if (!m_refusal.isEmpty())
        return Refused;
    if (m_consumed == 0) {
        // An editor may have saved the file with a byte-order mark: it is no statement text.
        while (m_buffer.size() - m_at < kByteOrderMark.size() + kSandboxLine.size() && fill()) { }
        if (m_buffer.mid(m_at, kByteOrderMark.size()) == kByteOrderMark) {
            m_at += int(kByteOrderMark.size());
            m_consumed += kByteOrderMark.size();
        }
        if (m_buffer.mid(m_at, kSandboxLine.size()) == kSandboxLine) {
            m_at += int(kSandboxLine.size());
            m_consumed += kSandboxLine.size();
        }
    }
    QList<Token>& tokens = m_tokens;
    m_kind = Other;
    m_table.clear();
    m_columns.clear();
    for (;;) {
        bool atEnd = false;
        if (!readStatement(statement, &tokens, &atEnd))
            return Refused;
        if (atEnd)
            return End;
        QString why;
        const Verdict verdict = judge(tokens, &why);
        if (verdict == Run) {
            describe(tokens);
            if (m_kind == CreateTable)
                ++m_tablesCreated;
            return Statement;
        }
        if (verdict == Refuse) {
            QString shown = QString::fromUtf8(statement->left(200)).simplified();
            if (shown.size() > 60)
                shown = shown.left(60) + QStringLiteral("…");
            refuse(why.isEmpty()
                    ? tr("备份文件第 %1 行的语句“%2”不是本系统的备份里会有的：还原只重建一个数据库的数据表和数据，"
                         "不改动账号、权限、插件、文件、服务器设置和其他数据库。")
                          .arg(m_statementLine)
                          .arg(shown)
                    : why);
            return Refused;
        }
    }
}

bool DumpScript::readStatement(QByteArray* statement, QList<Token>* tokens, bool* atEnd)
{
    statement->clear();
    m_held = -1;
    // Whether the statement is built apart from the buffer: a comment inside it is sent as a blank. A statement
    // without one is handed out from the buffer as it stands, so that the longest is never held twice.
    bool copied = false;
    tokens->clear();
    bool started = false;
    bool inExec = false;
    const QString clientCommand = tr(
        "备份文件第 %1 行有数据库客户程序的命令（反斜杠），本系统的备份里不会有：这样的文件可能会在电脑上执行命令。");
    const QString cutShort = tr("备份文件在第 %1 行的一条语句中间结束了。");
    const QString strange = tr("备份文件第 %1 行有无法识别的控制字符。");
    const QString hidden = tr("备份文件第 %1 行的注释里藏着本系统的备份里不会有的语句。");
    const QString delimiter
        = tr("备份文件第 %1 行有 DELIMITER 行（存储过程、函数或触发器的定义），本系统的备份里不会有："
             "还原只重建数据表和数据。");
    const QString nullMark = tr("备份文件第 %1 行有 \\N（文本格式导出里表示空值的写法）：本系统的备份是 SQL 语句，"
                                "空值写作 NULL，这样的文件不能用来还原。");
    const QString xml = tr("文件是 XML 格式的导出，不是 SQL 语句的备份，不能用来还原：请用不带 --xml 选项的备份。");
    SqlToken token;
    for (;;) {
        if (!nextToken(&token)) {
            if (started || inExec)
                return refuse(cutShort.arg(m_statementLine));
            *atEnd = true;
            return true;
        }
        const QByteArrayView bytes = QByteArrayView(m_buffer).sliced(token.position, token.length);
        const int first = uchar(bytes.front());
        if (token.kind == SqlToken::Space) {
            if (copied)
                *statement += bytes;
            take(token);
            continue;
        }
        if (token.kind == SqlToken::Unterminated)
            return refuse(cutShort.arg(started ? m_statementLine : m_line));
        if (token.kind == SqlToken::ClientCommand) {
            if (bytes.size() > 1 && bytes.at(1) == 'N')
                return refuse(nullMark.arg(m_line));
            if (first != '\\')
                return refuse(delimiter.arg(m_line));
            return refuse(clientCommand.arg(m_line));
        }
        if (!started && token.kind == SqlToken::Symbol && first == '<')
            return refuse(xml);
        if (token.kind == SqlToken::Comment) {
            if (bytes.contains('\\'))
                return refuse(clientCommand.arg(m_line));
            m_finished = bytes.startsWith("-- Dump completed");
            if (started && !copied) {
                *statement = m_buffer.mid(m_held, token.position - m_held);
                copied = true;
            }
            take(token);
            if (started)
                *statement += ' ';
            continue;
        }
        m_finished = false;
        if (token.kind == SqlToken::Symbol && (first < 0x20 || first == 0x7f))
            return refuse(strange.arg(m_line));
        if (token.kind == SqlToken::Symbol && first == ';') {
            if (inExec)
                return refuse(hidden.arg(m_line));
            if (started && !copied)
                *statement = QByteArray::fromRawData(m_buffer.constData() + m_held, token.position - m_held);
            take(token);
            if (!started)
                continue;
            return true;
        }
        if (!started) {
            started = true;
            m_statementLine = m_line;
            m_held = token.position;
        }
        if (token.kind == SqlToken::ExecutableStart) {
            // Text the server runs although it reads as a comment.
            if (inExec)
                return refuse(hidden.arg(m_line));
            inExec = true;
        } else if (token.kind == SqlToken::ExecutableEnd) {
            inExec = false;
        } else {
            tokens->append(judged(token, bytes));
        }
        if (copied)
            *statement += bytes;
        take(token);
    }
}

DumpScript::Token DumpScript::judged(const SqlToken& token, QByteArrayView bytes)
{
    switch (token.kind) {
    case SqlToken::String: {
        // A long text is never a setting's value: kept as something no check accepts.
        if (bytes.size() > 256)
            return Token { Token::String, QByteArrayLiteral("\x01") };
        const char quote = bytes.front();
        QByteArray text;
        for (qsizetype i = 1; i + 1 < bytes.size(); ++i) {
            if (bytes.at(i) == '\\' || (bytes.at(i) == quote && bytes.at(i + 1) == quote))
                ++i;
            text += bytes.at(i);
        }
        return Token { Token::String, text };
    }
    case SqlToken::QuotedName:
        return Token { Token::Name, bytes.sliced(1, bytes.size() - 2).toByteArray().replace("``", "`") };
    case SqlToken::UserVariable:
        return Token { Token::UserVar, bytes.toByteArray().toUpper() };
    case SqlToken::SystemVariable:
        return Token { Token::SystemVar, bytes.toByteArray().toUpper() };
    case SqlToken::Number:
        // A long number is a value (a picture in hex), never a setting's: not copied.
        return Token { Token::Number, bytes.size() > 256 ? QByteArrayLiteral("0") : bytes.toByteArray() };
    case SqlToken::Word:
        return Token { Token::Word, bytes.toByteArray().toUpper() };
    default:
        return Token { Token::Punct, bytes.toByteArray() };
    }
}

DumpScript::Verdict DumpScript::judge(const QList<Token>& t, QString* why)
{
    if (t.isEmpty())
        return Skip;
    const int n = int(t.size());
    auto word = [&](int i, const char* w) { return i < n && t.at(i).type == Token::Word && t.at(i).text == w; };
    auto punct = [&](int i, char p) { return i < n && t.at(i).type == Token::Punct && t.at(i).text.at(0) == p; };
    auto name = [&](int i) { return i < n && (t.at(i).type == Token::Name || t.at(i).type == Token::Word); };

    for (const Token& token : t) {
        // A dot joins a database to a table: every table of a restore is in the database it loads.
        if (token.type == Token::Punct && token.text == ".")
            return Refuse;
        if (token.type == Token::Word && fileWords().contains(token.text))
            return Refuse;
    }
    // Names, with commas between, from i to the end or to a closing parenthesis; the index after them.
    auto names = [&](int i) {
        if (!name(i))
            return -1;
        ++i;
        while (punct(i, ',')) {
            if (!name(i + 1))
                return -1;
            i += 2;
        }
        return i;
    };

    if (word(0, "SET"))
        return judgeSet(t) ? Run : Refuse;
    if (word(0, "DROP") && word(1, "TABLE")) {
        const int at = word(2, "IF") && word(3, "EXISTS") ? 4 : 2;
        return names(at) == n ? Run : Refuse;
    }
    if (word(0, "DROP") && (word(1, "DATABASE") || word(1, "SCHEMA"))) {
        const int at = word(2, "IF") && word(3, "EXISTS") ? 4 : 2;
        return at + 1 == n && databaseLine(t, at, why) ? Skip : Refuse;
    }
    if (word(0, "CREATE") && (word(1, "DATABASE") || word(1, "SCHEMA"))) {
        const int at = word(2, "IF") && word(3, "NOT") && word(4, "EXISTS") ? 5 : 2;
        for (int i = at + 1; i < n; ++i)
            if (t.at(i).type != Token::Word && t.at(i).type != Token::Name && t.at(i).type != Token::String
                && !punct(i, '='))
                return Refuse;
        return databaseLine(t, at, why) ? Skip : Refuse;
    }
    if (word(0, "USE"))
        return n == 2 && databaseLine(t, 1, why) ? Skip : Refuse;
    if (word(0, "CREATE") && word(1, "TABLE")) {
        const int at = word(2, "IF") && word(3, "NOT") && word(4, "EXISTS") ? 5 : 2;
        if (!name(at) || !punct(at + 1, '('))
            return Refuse;
        // The column list, to its closing parenthesis: no rows read from anywhere, no variables.
        int depth = 0;
        int i = at + 1;
        for (; i < n; ++i) {
            const Token& token = t.at(i);
            if (token.type == Token::UserVar || token.type == Token::SystemVar || word(i, "SELECT"))
                return Refuse;
            if (punct(i, '('))
                ++depth;
            else if (punct(i, ')') && --depth == 0)
                break;
        }
        // After it table options only, each with one value: nothing that fills the table or runs anything.
        static const QSet<QByteArray> engines { "INNODB", "ARIA", "MYISAM", "MEMORY" };
        for (++i; i < n;) {
            if (punct(i, ',')) {
                ++i;
                continue;
            }
            if (word(i, "DEFAULT"))
                ++i;
            const bool charset = word(i, "CHARACTER") && word(i + 1, "SET");
            if (!charset && !(i < n && t.at(i).type == Token::Word && tableOptions().contains(t.at(i).text)))
                return Refuse;
            const bool engine = word(i, "ENGINE");
            i += charset ? 2 : 1;
            if (punct(i, '='))
                ++i;
            if (i >= n || t.at(i).type == Token::Punct || t.at(i).type == Token::UserVar
                || t.at(i).type == Token::SystemVar)
                return Refuse;
            if (engine && !engines.contains(t.at(i).text.toUpper()))
                return Refuse;
            ++i;
        }
        return depth == 0 ? Run : Refuse;
    }
    if (word(0, "LOCK") && word(1, "TABLES")) {
        int i = 2;
        for (;;) {
            if (!name(i))
                return Refuse;
            ++i;
            if (word(i, "WRITE")) {
                ++i;
            } else if (word(i, "READ")) {
                ++i;
                if (word(i, "LOCAL"))
                    ++i;
            } else {
                return Refuse;
            }
            if (i == n)
                return Run;
            if (!punct(i, ','))
                return Refuse;
            ++i;
        }
    }
    if (word(0, "UNLOCK") && word(1, "TABLES"))
        return n == 2 ? Run : Refuse;
    if (word(0, "ALTER") && word(1, "TABLE"))
        return n == 5 && name(2) && (word(3, "DISABLE") || word(3, "ENABLE")) && word(4, "KEYS") ? Run : Refuse;
    if (word(0, "COMMIT"))
        return n == 1 ? Run : Refuse;
    if (word(0, "INSERT") || word(0, "REPLACE")) {
        int i = 1;
        if (word(0, "INSERT") && word(i, "IGNORE"))
            ++i;
        if (!word(i, "INTO") || !name(i + 1))
            return Refuse;
        i += 2;
        if (punct(i, '(')) {
            i = names(i + 1);
            if (i < 0 || !punct(i, ')'))
                return Refuse;
            ++i;
        }
        if (!word(i, "VALUES") && !word(i, "VALUE"))
            return Refuse;
        ++i;
        // Rows of plain values only: texts, numbers, NULL, with a sign or a character set introducer.
        auto value = [&](int j) {
            if (punct(j, '-') || punct(j, '+'))
                return j + 1 < n && t.at(j + 1).type == Token::Number ? j + 2 : -1;
            if (j >= n)
                return -1;
            const Token& v = t.at(j);
            if (v.type == Token::String || v.type == Token::Number)
                return j + 1;
            if (v.type != Token::Word)
                return -1;
            if (v.text == "NULL" || v.text == "TRUE" || v.text == "FALSE")
                return j + 1;
            const bool introducer = v.text.startsWith('_') || v.text == "X" || v.text == "B" || v.text == "N";
            return introducer && j + 1 < n && t.at(j + 1).type == Token::String ? j + 2 : -1;
        };
        for (;;) {
            if (!punct(i, '('))
                return Refuse;
            ++i;
            for (;;) {
                i = value(i);
                if (i < 0)
                    return Refuse;
                if (punct(i, ')'))
                    break;
                if (!punct(i, ','))
                    return Refuse;
                ++i;
            }
            ++i;
            if (i == n)
                return Run;
            if (!punct(i, ','))
                return Refuse;
            ++i;
        }
    }
    return Refuse;
}

// What a statement judge() lets run does to which table; its tokens are known to be well formed.
void DumpScript::describe(const QList<Token>& t)
{
    const int n = int(t.size());
    auto word = [&](int i, const char* w) { return i < n && t.at(i).type == Token::Word && t.at(i).text == w; };
    auto punct = [&](int i, char p) { return i < n && t.at(i).type == Token::Punct && t.at(i).text.at(0) == p; };
    if (word(0, "CREATE") && word(1, "TABLE")) {
        const int at = word(2, "IF") && word(3, "NOT") && word(4, "EXISTS") ? 5 : 2;
        m_kind = CreateTable;
        m_table = QString::fromUtf8(t.at(at).text);
        // What starts an entry of the column list that is no column.
        static const QSet<QByteArray> notColumns { "PRIMARY", "KEY", "UNIQUE", "INDEX", "CONSTRAINT", "FOREIGN",
            "FULLTEXT", "SPATIAL", "CHECK", "PERIOD" };
        int depth = 0;
        bool entryStart = false;
        for (int i = at + 1; i < n; ++i) {
            if (punct(i, '(')) {
                entryStart = ++depth == 1;
                continue;
            }
            if (punct(i, ')')) {
                if (--depth == 0)
                    break;
                continue;
            }
            if (depth == 1 && punct(i, ',')) {
                entryStart = true;
                continue;
            }
            if (entryStart && (t.at(i).type == Token::Name || !notColumns.contains(t.at(i).text)))
                m_columns << QString::fromUtf8(t.at(i).text);
            entryStart = false;
        }
        return;
    }
    if (word(0, "INSERT") || word(0, "REPLACE")) {
        int i = word(1, "IGNORE") ? 3 : 2;
        m_kind = Rows;
        m_table = QString::fromUtf8(t.at(i).text);
        if (punct(++i, '('))
            for (++i; i < n && !punct(i, ')'); ++i)
                if (!punct(i, ','))
                    m_columns << QString::fromUtf8(t.at(i).text);
    }
}

// The bytes the server stores for a hexadecimal or binary literal in a text column (0x3232, X'3232', 0b110010,
// B'110010' are all "2" and "2"); any other value as it is written.
static QByteArray literalBytes(const QByteArray& literal)
{
    const QByteArray lower = literal.toLower();
    QByteArray digits;
    int base = 0;
    if (lower.startsWith("0x") || lower.startsWith("0b")) {
        digits = lower.mid(2);
        base = lower.at(1) == 'x' ? 16 : 2;
    } else if ((lower.startsWith("x'") || lower.startsWith("b'")) && lower.endsWith('\'')) {
        digits = lower.mid(2, lower.size() - 3);
        base = lower.at(0) == 'x' ? 16 : 2;
    }
    if (base == 16) {
        if (digits.size() % 2)
            digits.prepend('0');
        return QByteArray::fromHex(digits);
    }
    if (base == 2) {
        QByteArray bytes;
        // Whole bytes from the right; the digits left over make the first byte.
        for (qsizetype end = digits.size(); end > 0; end -= 8) {
            const qsizetype start = qMax<qsizetype>(0, end - 8);
            bytes.prepend(char(digits.mid(start, end - start).toUInt(nullptr, 2)));
        }
        return bytes;
    }
    return literal;
}

QList<QByteArrayList> DumpScript::rows() const
{
    QList<QByteArrayList> out;
    if (m_kind != Rows)
        return out;
    const QList<Token>& t = m_tokens;
    int i = 0;
    while (i < t.size() && !(t.at(i).type == Token::Word && (t.at(i).text == "VALUES" || t.at(i).text == "VALUE")))
        ++i;
    int depth = 0;
    QByteArray sign;
    for (++i; i < t.size(); ++i) {
        const Token& token = t.at(i);
        if (token.type == Token::Punct) {
            if (token.text == "(" && depth++ == 0)
                out.append(QByteArrayList());
            else if (token.text == ")")
                --depth;
            else if (token.text == "-" || token.text == "+")
                sign = token.text;
            continue;
        }
        // A character set introducer stands before its text; X and B before a text of hexadecimal or binary digits.
        if (token.type == Token::Word && i + 1 < t.size() && t.at(i + 1).type == Token::String) {
            if (token.text == "X" || token.text == "B") {
                out.last().append(literalBytes(token.text + '\'' + t.at(i + 1).text + '\''));
                ++i;
            }
            continue;
        }
        if (token.type == Token::Word && token.text == "NULL")
            out.last().append(QByteArray());
        else if (token.type == Token::Number)
            out.last().append(literalBytes(sign + token.text));
        else
            out.last().append(sign + token.text);
        sign.clear();
    }
    return out;
}

bool DumpScript::databaseLine(const QList<Token>& t, int nameAt, QString* why)
{
    if (nameAt >= t.size() || (t.at(nameAt).type != Token::Name && t.at(nameAt).type != Token::Word))
        return false;
    const QString name = QString::fromUtf8(t.at(nameAt).text);
    if (m_database.isEmpty()) {
        m_database = name;
        return true;
    }
    if (m_database.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    *why = tr("备份文件中有不止一个数据库，不能还原到一个数据库里。");
    return false;
}

bool DumpScript::judgeSet(const QList<Token>& t)
{
    const int n = int(t.size());
    auto punct = [&](int i, char p) { return i < n && t.at(i).type == Token::Punct && t.at(i).text.at(0) == p; };
    auto word = [&](int i, const char* w) { return i < n && t.at(i).type == Token::Word && t.at(i).text == w; };
    // After '=' or ':='; the index of the value.
    auto assignment = [&](int i) {
        if (punct(i, '='))
            return i + 1;
        if (punct(i, ':') && punct(i + 1, '='))
            return i + 2;
        return -1;
    };
    int i = 1;
    for (;;) {
        if (i >= n)
            return false;
        if (word(i, "SESSION") || word(i, "LOCAL"))
            ++i;
        if (word(i, "NAMES")) {
            if (i + 1 >= n || (t.at(i + 1).type != Token::Word && t.at(i + 1).type != Token::String)
                || !plainCharset(t.at(i + 1).text))
                return false;
            i += 2;
            if (word(i, "COLLATE")) {
                if (i + 1 >= n || (t.at(i + 1).type != Token::Word && t.at(i + 1).type != Token::String)
                    || !plainCollation(t.at(i + 1).text))
                    return false;
                i += 2;
            }
        } else if (i < n && t.at(i).type == Token::UserVar) {
            // A user variable keeps a setting to put it back later.
            const QByteArray variable = t.at(i).text;
            const int v = assignment(i + 1);
            if (v < 0 || v >= n || t.at(v).type != Token::SystemVar || settingOf(t.at(v).text) == Setting::None)
                return false;
            m_saved.insert(variable, settingKey(t.at(v).text));
            i = v + 1;
        } else if (i < n && (t.at(i).type == Token::SystemVar || t.at(i).type == Token::Word)) {
            const Setting setting = settingOf(t.at(i).text);
            if (setting == Setting::None)
                return false;
            const QByteArray key = settingKey(t.at(i).text);
            const int v = assignment(i + 1);
            if (v < 0 || v >= n)
                return false;
            const Token& value = t.at(v);
            bool fine = false;
            if (value.type == Token::UserVar) {
                fine = m_saved.value(value.text) == key;
            } else {
                switch (setting) {
                case Setting::Switch:
                    fine = value.type == Token::Number
                        || (value.type == Token::Word
                            && QSet<QByteArray> { "ON", "OFF", "TRUE", "FALSE", "DEFAULT" }.contains(value.text));
                    break;
                case Setting::Charset:
                    fine = (value.type == Token::Word || value.type == Token::String) && plainCharset(value.text);
                    break;
                case Setting::Collation:
                    fine = (value.type == Token::Word || value.type == Token::String) && plainCollation(value.text);
                    break;
                case Setting::Text:
                    fine = value.type == Token::String;
                    break;
                case Setting::SqlMode:
                    fine = value.type == Token::String && plainSqlMode(value.text);
                    break;
                case Setting::None:
                    break;
                }
            }
            if (!fine)
                return false;
            i = v + 1;
        } else {
            return false;
        }
        if (i == n)
            return true;
        if (!punct(i, ','))
            return false;
        ++i;
    }
}
