/*
 * Turns designs into INSERT statements and reads such text back without a database. Reading runs
 * in layers: decode() makes text of the bytes, Scanner cuts it into tokens and removes the
 * quoting, and Parser checks the fixed statement shape and fills one row per statement. The first
 * error stops the run. For texts and pictures, NULL and the empty value are kept apart in both
 * directions. The column order is shared by kInsertHead, columns(), the Column enum and the value
 * list in insertStatement(), which must change together.
 */
#include "designexport.h"

#include "quotedliteral.h"
#include "sqltokenizer.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>

namespace {

// Ends inside the open parenthesis, which insertStatement() closes after the values. The names are
// backquoted because group is a reserved word in SQL.
const char* const kInsertHead = "INSERT INTO  `design` (`name`, `script`, `script_ext`, `picture`, `tag`, `priority`, "
                                "`group`, `note`, `pic_filename`)  VALUES ( ";

// The text is already unquoted, so the kind is what tells the string 'NULL' from the word NULL.
struct Token {
    enum Kind { End, Word, Quoted, Hex, Number, Punct } kind = End;
    QString text; // word (unquoted), string value, hex digits, number text or punctuation
    int line = 1;
};

// A scanner over the export text that knows the few token shapes the format uses.
class Scanner {
public:
    explicit Scanner(const QString& text)
        : s(text)
    {
    }

    // False with error set when the text can't be cut into tokens (an unclosed string, say).
    bool next(Token* t)
    {
        // Skips white space, then hands out one token. Running out of text is no error here: it
        // gives End and returns true, and the parser judges whether the text may stop there.
        SqlToken token;
        for (;;) {
            if (pos >= s.size()) {
                t->line = line;
                t->text.clear();
                t->kind = Token::End;
                return true;
            }
            tokenizer.next(s, pos, &token);
            // The program never writes comments into an export: a file holding one was made elsewhere.
            if (token.kind == SqlToken::Comment)
                return fail(QObject::tr("只能导入加工样式记录，文件中不能有注释"));
            if (token.kind != SqlToken::Space)
                break;
            take(token);
        }
        t->line = line;
        t->text.clear();
        const QStringView piece = QStringView(s).mid(token.position, token.length);
        switch (token.kind) {
        case SqlToken::Unterminated:
            return fail(piece.startsWith(QLatin1Char('\'')) ? QObject::tr("文件不完整：引号没有结束")
                                                            : QObject::tr("文件不完整"));
        case SqlToken::String:
            take(token);
            t->kind = Token::Quoted;
            t->text = unescaped(piece.mid(1, piece.size() - 2), piece.front());
            return true;
        case SqlToken::QuotedName:
            take(token);
            t->kind = Token::Word;
            // A backquoted name becomes a plain Word, so the parser sees it with or without quotes
            // alike; a doubled backquote inside stands for one.
            t->text = piece.mid(1, piece.size() - 2).toString().replace(QStringLiteral("``"), QStringLiteral("`"));
            return true;
        case SqlToken::Word:
            take(token);
            t->kind = Token::Word;
            t->text = piece.toString();
            return true;
        case SqlToken::Number:
            take(token);
            return number(piece, t);
        default:
            break;
        }
        // A sign right before a number belongs to it.
        if ((piece == QLatin1String("-") || piece == QLatin1String("+")) && pos + 1 < s.size()
            && (s.at(pos + 1).isDigit() || s.at(pos + 1) == QLatin1Char('.'))) {
            // For -0.5 the sign and the number are taken as one piece, starting at the sign. In "-
            // 5" the space keeps the sign a token of its own.
            SqlToken digits;
            tokenizer.next(s, pos + 1, &digits);
            if (digits.kind == SqlToken::Number) {
                take(token);
                take(digits);
                return number(QStringView(s).mid(token.position, token.length + digits.length), t);
            }
        }
        take(token);
        t->kind = Token::Punct;
        t->text = piece.toString();
        return true;
    }

    QString error;
    int line = 1;

private:
    static bool isHex(QChar c)
    {
        return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    }

    bool fail(const QString& why)
    {
        error = why;
        return false;
    }

    void take(const SqlToken& token)
    {
        // Line and position move together, and newlines inside strings count too; otherwise the
        // lines named in messages would drift after a script of several lines.
        line += int(QStringView(s).mid(token.position, token.length).count(QLatin1Char('\n')));
        pos = token.position + token.length;
    }

    bool number(QStringView text, Token* t)
    {
        static const QRegularExpression decimal(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*([eE][-+]?[0-9]+)?$"));
        if (text.startsWith(QLatin1String("0x"))) {
            t->kind = Token::Hex;
            t->text = text.mid(2).toString();
            // Two digits make one byte: 0xffd8 gives two bytes, while 0xffd is refused as cut
            // short.
            if (t->text.isEmpty() || t->text.size() % 2 != 0 || !std::all_of(t->text.cbegin(), t->text.cend(), isHex))
                return fail(QObject::tr("图片数据不完整"));
            return true;
        }
        t->kind = Token::Number;
        t->text = text.toString();
        if (!decimal.match(t->text).hasMatch())
            return fail(QObject::tr("数值格式不正确"));
        return true;
    }

    // A string literal's value as the database reads it: backslash escapes and doubled quotes.
    static QString unescaped(QStringView body, QChar quote)
    {
        QString value;
        for (qsizetype i = 0; i < body.size(); ++i) {
            const QChar c = body.at(i);
            // The outer quotes are already off, so a bare quote of the literal's own kind is the
            // first of a pair: it''s gives it's.
            if (c == quote) {
                value += c;
                ++i;
                continue;
            }
            // A backslash with nothing after it is kept as it is.
            if (c != QLatin1Char('\\') || i + 1 >= body.size()) {
                value += c;
                continue;
            }
            const QChar e = body.at(++i);
            switch (e.unicode()) {
            case '0':
                value += QChar(0);
                break;
            case 'n':
                value += QLatin1Char('\n');
                break;
            case 'r':
                value += QLatin1Char('\r');
                break;
            case 't':
                value += QLatin1Char('\t');
                break;
            case 'b':
                value += QLatin1Char('\b');
                break;
            case 'Z':
                value += QChar(0x1a);
                break;
            case '%':
            case '_':
                // The database keeps the backslash before these two.
                value += c;
                value += e;
                break;
            default:
                // Other escaped characters stand for themselves, which covers the backslash and
                // both quotes.
                value += e;
            }
        }
        return value;
    }

    // Held by reference: the text must outlive the scanner.
    const QString& s;
    qsizetype pos = 0;
    SqlTokenizer tokenizer;
};

// The values are indexes into DesignExport::columns(), which columnOf() casts to this type.
enum class Column { Name, Script, ScriptExt, Picture, Tag, Priority, Group, Note, PicFilename };

bool columnOf(const QString& word, Column* column)
{
    static const QStringList names = DesignExport::columns();
    const int i = names.indexOf(word.toLower());
    if (i < 0)
        return false;
    *column = static_cast<Column>(i);
    return true;
}

// Parses the statements one by one; each failure names the line it was found on.
class Parser {
public:
    explicit Parser(const QString& text)
        : scan(text)
    {
    }

    // The first token is read up front; from then on tok is the next one not yet used. Rows of
    // earlier statements stay in the list when a later one fails, so parse() passes a list of its
    // own.
    bool run(QList<DesignExportRow>* rows)
    {
        if (!advance())
            return false;
        while (tok.kind != Token::End) {
            DesignExportRow row;
            if (!statement(&row))
                return false;
            rows->append(row);
        }
        // Reached with tok at the end, so fail() words an empty or blank text as an incomplete
        // file.
        if (rows->isEmpty())
            return fail(QObject::tr("文件中没有加工样式"));
        return true;
    }

    QString error;

private:
    bool advance()
    {
        if (!scan.next(&tok)) {
            // The line comes from the scanner, since a failed scan may leave tok.line at an
            // earlier token.
            error = QObject::tr("第%1行: %2").arg(scan.line).arg(scan.error);
            return false;
        }
        return true;
    }

    bool fail(const QString& why)
    {
        if (tok.kind == Token::End)
            error = QObject::tr("文件不完整: %1").arg(why);
        else
            error = QObject::tr("第%1行: %2").arg(tok.line).arg(why);
        return false;
    }

    bool isWord(const char* word) const
    {
        return tok.kind == Token::Word && tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(char c) const { return tok.kind == Token::Punct && tok.text == QLatin1Char(c); }

    bool expectWord(const char* word)
    {
        // A match also moves past the word, so calls can be chained with || and stop at the first
        // mismatch with error set.
        if (!isWord(word))
            return fail(QObject::tr("只能导入加工样式记录，此处应为 %1").arg(QLatin1String(word)));
        return advance();
    }
    bool expectPunct(char c)
    {
        if (!isPunct(c))
            return fail(QObject::tr("格式不正确，此处应为 %1").arg(QLatin1Char(c)));
        return advance();
    }

    // Starts on INSERT and leaves tok on what follows the semicolon. Columns may come in any
    // order, and those left out keep the defaults of DesignExportRow.
    bool statement(DesignExportRow* row)
    {
        if (!expectWord("INSERT") || !expectWord("INTO"))
            return false;
        if (!isWord("design"))
            return fail(QObject::tr("只能导入表 design 的记录"));
        if (!advance() || !expectPunct('('))
            return false;
        QList<Column> cols;
        for (;;) {
            Column c;
            if (tok.kind != Token::Word || !columnOf(tok.text, &c))
                return fail(QObject::tr("未知的列 %1").arg(tok.text));
            if (cols.contains(c))
                return fail(QObject::tr("列 %1 重复").arg(tok.text));
            cols.append(c);
            if (!advance())
                return false;
            if (isPunct(')'))
                break;
            if (!expectPunct(','))
                return false;
        }
        if (!advance() || !expectWord("VALUES") || !expectPunct('('))
            return false;
        // Values pair with columns by position, and the counts must agree: for two columns, ('a')
        // fails at the missing comma and ('a','b','c') at the closing parenthesis expected after
        // 'b'.
        for (int i = 0; i < cols.size(); ++i) {
            if (i > 0 && !expectPunct(','))
                return false;
            if (!value(cols.at(i), row) || !advance())
                return false;
        }
        if (!expectPunct(')'))
            return false;
        // The last statement needs its semicolon too, so a text cut off just before it is refused.
        if (!isPunct(';'))
            return fail(QObject::tr("语句没有以分号结束"));
        return advance();
    }

    // Judges tok without moving on; statement() advances afterwards.
    bool value(Column column, DesignExportRow* row)
    {
        const bool null = isWord("NULL");
        if (column == Column::Priority) {
            if (null) {
                // A double can't be null, so NULL reads as 0 and is written back as 0.
                row->priority = 0;
                return true;
            }
            bool ok = false;
            const double v = tok.text.toDouble(&ok);
            // The kind is tested as well, for by text alone the string '5' and the hex token 0x12,
            // whose text is 12, would pass as numbers.
            if (tok.kind != Token::Number || !ok)
                return fail(QObject::tr("排序号应为数值"));
            row->priority = v;
            return true;
        }
        // QByteArray("") is empty but not null, so insertStatement() writes it back as '' and not
        // as NULL.
        if (column == Column::Picture) {
            if (null)
                row->picture = QByteArray();
            else if (tok.kind == Token::Hex)
                row->picture = QByteArray::fromHex(tok.text.toLatin1());
            else if (tok.kind == Token::Quoted && tok.text.isEmpty())
                row->picture = QByteArray("");
            else
                return fail(QObject::tr("图片应为十六进制数据"));
            return true;
        }
        if (!null && tok.kind != Token::Quoted)
            return fail(QObject::tr("文本值应在引号之内"));
        // For '' unescaped() adds nothing to its default QString, which is null. It is replaced by
        // an empty, non-null string here, or '' would turn into NULL at the next export.
        const QString text = null ? QString() : (tok.text.isNull() ? QString("") : tok.text);
        switch (column) {
        case Column::Name:
            row->name = text;
            break;
        case Column::Script:
            row->script = text;
            break;
        case Column::ScriptExt:
            row->script_ext = text;
            break;
        case Column::Tag:
            row->tag = text;
            break;
        case Column::Group:
            row->group = text;
            break;
        case Column::Note:
            row->note = text;
            break;
        case Column::PicFilename:
            row->pic_filename = text;
            break;
        default:
            break;
        }
        return true;
    }

    Scanner scan;
    Token tok;
};

} // namespace

const QStringList& DesignExport::columns()
{
    static const QStringList names { QStringLiteral("name"), QStringLiteral("script"), QStringLiteral("script_ext"),
        QStringLiteral("picture"), QStringLiteral("tag"), QStringLiteral("priority"), QStringLiteral("group"),
        QStringLiteral("note"), QStringLiteral("pic_filename") };
    return names;
}

QString DesignExport::quote(const QString& text)
{
    // NUL, the double quote and Ctrl-Z escaped too, as the server's own string escaping writes them.
    const auto sqlSpecial = [](QChar c) {
        // Only these three are escaped here; for other characters the null string leaves the
        // choice to quotedLiteralBody(). unescaped() turns all three back.
        switch (c.unicode()) {
        case 0:
            return QStringLiteral("\\0");
        case '"':
            return QStringLiteral("\\\"");
        case 0x1a:
            return QStringLiteral("\\Z");
        default:
            return QString();
        }
    };
    return QLatin1Char('\'') + quotedLiteralBody(text, sqlSpecial) + QLatin1Char('\'');
}

QString DesignExport::insertStatement(const DesignExportRow& row)
{
    const auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("NULL") : quote(s); };
    // An empty picture can't be a bare 0x, which the scanner refuses for lack of digits, so it
    // becomes ''. The bytes FF D8 become 0xffd8.
    QString picture;
    if (row.picture.isNull())
        picture = QStringLiteral("NULL");
    else if (row.picture.isEmpty())
        picture = QStringLiteral("''");
    else
        picture = QLatin1String("0x") + QString::fromLatin1(row.picture.toHex());
    // row.group is not used: the placeholder stands in its place. The priority gets the fewest
    // digits that read back as the same double, so 0.1 stays 0.1.
    const QStringList values { text(row.name), text(row.script), text(row.script_ext), picture, text(row.tag),
        QString::number(row.priority, 'g', QLocale::FloatingPointShortest), QStringLiteral("'_group'"), text(row.note),
        text(row.pic_filename) };
    // The caller adds the semicolon, without which parse() refuses the statement.
    return QLatin1String(kInsertHead) + values.join(QLatin1String(" , ")) + QLatin1String(" ) ");
}

bool DesignExport::parse(const QString& text, QList<DesignExportRow>* rows, QString* error)
{
    // Collected apart, so a failure in the last statement leaves the caller's list untouched;
    // success replaces its contents. A null error pointer is allowed.
    QList<DesignExportRow> parsed;
    Parser parser(text);
    if (!parser.run(&parsed)) {
        if (error)
            *error = parser.error;
        return false;
    }
    *rows = parsed;
    return true;
}

QString DesignExport::decode(const QByteArray& bytes)
{
    // Stateless, so a character cut off at the end of the bytes counts as an error instead of
    // being held back for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // A mark left in front would stand before INSERT and make the parser refuse the text.
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
        return text;
    }
    // Tried second, because Chinese text in this encoding is seldom valid UTF-8: the bytes D6 D0
    // fail there, as D0 can't follow D6, and give 中 here.
    QTextCodec* gb = QTextCodec::codecForName("GB18030");
    return gb ? gb->toUnicode(bytes) : QString::fromLocal8Bit(bytes);
}

bool DesignExport::readFile(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QObject::tr("无法读取文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading breaks off, so the error state has to be
    // asked, or a partial text would pass as the whole file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QObject::tr("无法读取文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    *text = decode(bytes);
    return true;
}

bool DesignExport::writeFile(const QString& path, const QString& text, QString* error)
{
    QSaveFile file(path);
    // The length is compared in bytes, not characters: 中 is one QChar but three bytes.
    const QByteArray bytes = text.toUtf8();
    // The steps run in this order and stop at the first failure. QSaveFile replaces the target
    // only in commit(), so a failed or short write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QObject::tr("无法写入文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
