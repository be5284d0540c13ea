/*
 * Turns an XML template into a paged report that can be painted, written as PDF or HTML, or read
 * as text. parse() splits the template into page settings, queries, header, body and footer; a Run
 * walks these parts and produces markup. A job on its own thread walks twice: a dry walk collects
 * the statements, ReportFetch runs them, and a second walk fills in the rows before ReportOutput
 * lays out the pages. The engine and the thread share the Job, and take() moves its result into
 * the engine on the engine's thread unless a newer run or a cancel has replaced it.
 */
#include "reportengine.h"

#include "htmlfill.h"
#include "pdftextlayer.h"
#include "reportfetch.h"
#include "reportstyle.h"
#include "sqltokenizer.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QMutex>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <ctime>

namespace {
// These stand in for the page number and the page count until pageHtml() puts the numbers in,
// since the count is not known before the layout. Text values are escaped and cleanMarkup() drops
// comments, so the marks come from page fields and not from values.
const char* const pageMark = "<!--page-->";
const char* const pagesMark = "<!--pages-->";

// The markup a template may use around its fields; anything else is a template error.
const QSet<QString>& htmlTags()
{
    // Lower case, and node() compares a template's tags as they are written: td passes there while
    // TD is an error. cleanMarkup() lowers the name first. There is no img here, because a field
    // with picture="true" makes that tag itself.
    static const QSet<QString> tags { "p", "div", "span", "b", "i", "u", "s", "em", "strong", "br", "hr", "table",
        "thead", "tbody", "tr", "td", "th", "h1", "h2", "h3", "h4", "h5", "h6", "font", "center", "small", "big", "sub",
        "sup", "ul", "ol", "li", "pre", "code", "caption" };
    return tags;
}
const QSet<QString>& htmlAttributes()
{
    static const QSet<QString> names { "style", "width", "height", "align", "valign", "border", "cellpadding",
        "cellspacing", "colspan", "rowspan", "bgcolor", "color", "size", "face", "class" };
    return names;
}
bool isVoid(const QString& tag)
{
    return tag == QLatin1String("br") || tag == QLatin1String("hr");
}

// A fragment of markup in a value (html="true") with only the tags and attributes a template may use:
// any other tag goes (its text stays, as text), any other attribute goes, a style that points anywhere
// goes, comments go, and text is escaped where it is not a character reference.
QString cleanMarkup(const QString& html)
{
    static const QRegularExpression tagStart(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)"));
    static const QRegularExpression attribute(
        QStringLiteral("\\s*([^\\s=/>\"']+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'=<>`]+)))?"));
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});"));
    // A match must begin exactly at the given offset; without this the patterns would find a later
    // tag or attribute and skip the text between.
    const auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;
    QString out;
    int i = 0;
    const int n = int(html.size());
    while (i < n) {
        const QChar c = html.at(i);
        // A complete reference such as "&nbsp;" is copied whole. In "R&D" no semicolon follows, so
        // the ampersand is escaped and the D goes on as ordinary text.
        if (c == QLatin1Char('&')) {
            const QRegularExpressionMatch m = reference.match(html, i, QRegularExpression::NormalMatch, anchored);
            if (m.hasMatch()) {
                out += m.captured(0);
                i += int(m.capturedLength(0));
            } else {
                out += QStringLiteral("&amp;");
                ++i;
            }
            continue;
        }
        if (c != QLatin1Char('<')) {
            out += c == QLatin1Char('>') ? QStringLiteral("&gt;")
                : c == QLatin1Char('"')  ? QStringLiteral("&quot;")
                                         : QString(c);
            ++i;
            continue;
        }
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            // A comment without an end swallows the rest of the value.
            const int end = int(html.indexOf(QLatin1String("-->"), i + 4));
            i = end < 0 ? n : end + 3;
            continue;
        }
        // A "<" that is not followed by a letter, or by a slash and a letter, is text: "a < b"
        // keeps its sign, escaped.
        const QRegularExpressionMatch start = tagStart.match(html, i, QRegularExpression::NormalMatch, anchored);
        if (!start.hasMatch()) {
            out += QStringLiteral("&lt;");
            ++i;
            continue;
        }
        const bool closing = !start.captured(1).isEmpty();
        const QString tag = start.captured(2).toLower();
        int j = i + int(start.capturedLength(0));
        QString kept;
        // A match takes at least one character of a name, so the loop moves on and ends at the
        // first thing that is not an attribute. For a td with onclick="x" width=5, onclick is
        // passed over and the other is kept as width="5".
        while (true) {
            const QRegularExpressionMatch a = attribute.match(html, j, QRegularExpression::NormalMatch, anchored);
            if (!a.hasMatch())
                break;
            j += int(a.capturedLength(0));
            const QString name = a.captured(1).toLower();
            // Captures 2, 3 and 4 are the double-quoted, the single-quoted and the bare value; an
            // attribute without a value gives an empty one.
            const QString value = a.hasCaptured(2) ? a.captured(2) : a.hasCaptured(3) ? a.captured(3) : a.captured(4);
            if (htmlAttributes().contains(name) && (name != QLatin1String("style") || ReportStyle::allowed(value)))
                kept += QStringLiteral(" %1=\"%2\"").arg(name, HtmlFill::esc(value));
        }
        // The rest of the tag up to its end, whatever it holds.
        const int end = int(html.indexOf(QLatin1Char('>'), j));
        // The search began behind the attributes already read, so a ">" inside a quoted value does
        // not end the tag. A tag without an end takes the rest of the text with it.
        i = end < 0 ? n : end + 1;
        // Just the tag is passed over; the text up to its closing tag is handled by the next turns
        // and stays, escaped.
        if (!htmlTags().contains(tag))
            continue;
        if (closing)
            out += QStringLiteral("</") + tag + QLatin1Char('>');
        else
            out += QLatin1Char('<') + tag + kept + (isVoid(tag) ? QStringLiteral(" />") : QStringLiteral(">"));
    }
    return out;
}

// An empty paragraph carries the break, because Qt's rich text takes page breaks from the style of
// a block.
QString pageBreak()
{
    return QStringLiteral("<p style=\"page-break-before:always;margin:0\"></p>");
}

// Words a read-only statement of a template never needs: writing files or variables, locking, waiting.
const QSet<QString>& forbiddenWords()
{
    // Compared with the lowercased words of a statement at any depth of parentheses. Backquoted
    // names count as words too, so a column called lock is refused even when it is quoted.
    static const QSet<QString> words { "into", "outfile", "dumpfile", "load_file", "update", "lock", "sleep",
        "benchmark", "get_lock", "release_lock" };
    return words;
}

using Rows = ReportFetch::Result;

// An item model as the run's thread reads it: copied on the model's thread before the run starts.
struct ModelCopy {
    QStringList headers;
    QList<QVariantList> rows;

    // Takes the display values and the horizontal headers, so that band() and cell() need not
    // touch the model, which may change or be deleted during the run. A null model gives a copy
    // with no columns and no rows.
    explicit ModelCopy(const QAbstractItemModel* model = nullptr)
    {
        if (!model)
            return;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        rows.reserve(model->rowCount());
        for (int r = 0; r < model->rowCount(); ++r) {
            QVariantList row;
            row.reserve(headers.size());
            for (int c = 0; c < headers.size(); ++c)
                row << model->index(r, c).data(Qt::DisplayRole);
            rows << row;
        }
    }
};
using Models = QMap<QString, ModelCopy>;

// A paint device of 96 dots per inch, for the metrics of the text laid out.
QImage metricsDevice()
{
    // 96 / 0.0254 is about 3779.5, so 3780 dots per metre are set, which reads back as 96 dots per
    // inch. One pixel is enough, as nothing is painted on it.
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(ReportOutput::Dpi / 0.0254));
    image.setDotsPerMeterY(qRound(ReportOutput::Dpi / 0.0254));
    return image;
}

// The processor time this thread has had, in milliseconds: a stretch of work measured so does not grow
// when a busy machine gives the thread less of its time.
double threadMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// False for an empty word, so a limit at the very end of a statement, with no number after it, is
// refused.
bool isNumber(const QString& word)
{
    return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
}

// A null gives empty text whatever the format, so a missing amount is not shown as 0. Otherwise
// "money" wins over the type of the value, and "date" cuts the time off a date-time, which is
// shown to the minute without it. An unknown format name changes nothing.
QString textOf(const QVariant& v, const QString& format)
{
    if (v.isNull())
        return QString();
    if (format == QLatin1String("money"))
        return HtmlFill::money(v.toDouble());
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return format == QLatin1String("date") ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))
                                               : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        return HtmlFill::plain(v.toDouble());
    default:
        return v.toString();
    }
}
}

// ---- One run -------------------------------------------------------------------------------------------

struct ReportEngine::Run {
    // Parameters and models are held by reference, so the caller's maps must outlive the run;
    // checkTemplate() keeps its empty ones in named variables for the whole walk.
    Run(const QMap<QString, QString>& parameters, const Models& models, bool dry,
        const std::atomic<bool>* stop = nullptr)
        : parameters(parameters)
        , models(models)
        , dry(dry)
        , stop(stop)
    {
    }
    const QMap<QString, QString>& parameters;
    const Models& models;
    // Checking only: no statement runs, every band's content is walked once without a row.
    bool dry = false;
    // Set when the run is stopped: a band ends its rows then.
    const std::atomic<bool>* stop = nullptr;
    // When given, a dry walk lists here the statements the template runs, with their values.
    QList<ReportFetch::Statement>* collect = nullptr;
    int rowLimit = ReportEngine::DefaultRowLimit;

    // Filled by error() during the walk. A list that is not empty ends a band after the current
    // row and makes the caller discard the markup.
    QStringList errors;
    QHash<QString, QString> querySql;
    // By query name. A dry walk puts empty rows here, so a statement is collected once however
    // many fields use it; for the real walk the fetched rows are put in beforehand.
    QHash<QString, Rows> results;
    // By the key written into the img tag, under which the document later finds the picture as a
    // resource.
    QHash<QString, QImage> images;
    // Bytes too long to show as text were cut.
    bool bytesCut = false;

    // The band being repeated: its rows and the current one.
    const Rows* bandRows = nullptr;
    const ModelCopy* bandModel = nullptr;
    // From 0 inside a band, -1 outside.
    int row = -1;
    bool inBand = false;
    // Set while the header or the footer is walked. Page numbers are allowed there alone, because
    // the body's markup does not go through pageHtml().
    bool inPageFrame = false;

    void error(const QDomNode& node, const QString& text)
    {
        errors << ReportEngine::tr("第%1行: %2").arg(node.lineNumber()).arg(text);
    }

    // The statement with its placeholders made "?" and the values to bind, in order.
    bool prepare(const QDomNode& node, const QString& text, QString* sql, QVariantList* values)
    {
        // Goes through the tokens once and copies them to out with the placeholders replaced. The
        // words gathered on the way are judged after the loop: the first must be select, none may
        // be forbidden, and a row limit outside parentheses must fit. sql is set at the very end,
        // but values may already hold entries when this fails.
        QString out;
        QStringList words;
        // The words outside any parentheses, placeholders as "?": where the statement's own row limit is.
        QStringList topWords;
        int depth = 0;
        SqlTokenizer tokenizer;
        SqlToken token;
        const auto addWord = [&](const QString& word) {
            words << word.toLower();
            if (depth == 0)
                topWords << word.toLower();
        };
        for (qsizetype at = 0; at < text.size(); at += token.length) {
            tokenizer.next(text, at, &token);
            const QStringView piece = QStringView(text).mid(token.position, token.length);
            switch (token.kind) {
            case SqlToken::Unterminated:
                // Leaves the switch so that the check below reports it as a comment rather than as
                // an open quote.
                if (piece.startsWith(QLatin1String("/*")))
                    break;
                error(node, ReportEngine::tr("查询中的引号没有结束"));
                return false;
            case SqlToken::Word:
            case SqlToken::Number:
                addWord(piece.toString());
                break;
            case SqlToken::QuotedName:
                // A function's name in backquotes is the same function.
                addWord(piece.mid(1, piece.size() - 2).toString().replace(QStringLiteral("``"), QStringLiteral("`")));
                break;
            default:
                break;
            }
            // Two minus signs together count as the start of a comment, so "5--1" is refused while
            // "5 - -1" passes.
            if (token.kind == SqlToken::Comment || token.kind == SqlToken::ExecutableStart
                || token.kind == SqlToken::Unterminated || token.kind == SqlToken::UserVariable
                || token.kind == SqlToken::SystemVariable || token.kind == SqlToken::ClientCommand
                || token.isSymbol(';', text) || token.isSymbol('#', text) || token.isSymbol('@', text)
                || (token.isSymbol('-', text) && text.mid(at, 2) == QLatin1String("--"))) {
                error(node, ReportEngine::tr("查询中不能有 ; # @ 或注释"));
                return false;
            }
            // A colon followed by a letter or an underscore starts a placeholder. With ids = "3,
            // 7" the text "id in (:ids[])" becomes "id in (?,?)" with the integers 3 and 7 bound;
            // a part that is not an integer is bound as trimmed text.
            if (token.isSymbol(':', text) && at + 1 < text.size()
                && (text.at(at + 1).isLetter() || text.at(at + 1) == QLatin1Char('_'))) {
                int j = int(at) + 1;
                while (j < text.size() && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
                    ++j;
                const QString name = text.mid(at + 1, j - at - 1);
                const bool list = text.mid(j, 2) == QLatin1String("[]");
                if (list)
                    j += 2;
                const QString value = parameters.value(name);
                if (list) {
                    QStringList marks;
                    for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                        bool isInt = false;
                        const qlonglong n = part.trimmed().toLongLong(&isInt);
                        values->append(isInt ? QVariant(n) : QVariant(part.trimmed()));
                        marks << QStringLiteral("?");
                    }
                    // An empty list matches nothing.
                    if (marks.isEmpty()) {
                        values->append(QVariant());
                        marks << QStringLiteral("?");
                    }
                    out += marks.join(QLatin1Char(','));
                } else {
                    // A parameter that was not given binds NULL, while one given as empty binds
                    // the empty text.
                    values->append(parameters.contains(name) ? QVariant(value) : QVariant());
                    out += QLatin1Char('?');
                }
                if (depth == 0)
                    topWords << QStringLiteral("?");
                // The loop steps by this length and so goes on behind the whole placeholder:
                // ":ids[]" counts 6 characters although its first token was the colon alone.
                token.length = j - at;
                continue;
            }
            if (token.isSymbol('(', text))
                ++depth;
            else if (token.isSymbol(')', text))
                --depth;
            out += piece;
        }
        // Words inside parentheses count here too, so a statement may begin with an opening
        // parenthesis, but one that starts with the word "with" is refused.
        if (words.isEmpty() || words.first() != QLatin1String("select")) {
            error(node, ReportEngine::tr("查询只能是 SELECT 语句"));
            return false;
        }
        for (const QString& w : std::as_const(words))
            if (forbiddenWords().contains(w)) {
                error(node, ReportEngine::tr("查询只能读取数据，不能使用 %1").arg(w.toUpper()));
                return false;
            }
        // The server sends at most the cap's rows, unless the statement names its own limit: that one may
        // not pass the cap.
        for (int i = 0; i < topWords.size(); ++i) {
            QString count;
            if (topWords.at(i) == QLatin1String("limit")) {
                count = topWords.value(i + 1);
                // "limit 20, 100" gives the words limit, 20 and 100, and the second number is the
                // row count. In "limit 100 offset 20" the word after 100 is no number, so 100
                // stands.
                if (isNumber(count) && isNumber(topWords.value(i + 2)))
                    count = topWords.value(i + 2);
            } else if (topWords.at(i) == QLatin1String("fetch")) {
                // "fetch first 5 rows only" has its count two words on; "fetch first row only" has
                // none and means one row.
                count = topWords.value(i + 2);
                if (count == QLatin1String("row") || count == QLatin1String("rows"))
                    count = QStringLiteral("1");
            } else {
                continue;
            }
            // A placeholder right after limit is "?" here and is refused. The length test catches
            // numbers too long for toLongLong(), which returns 0 for them, so that they do not
            // pass as small.
            if (!isNumber(count) || count.toLongLong() > rowLimit || count.size() > 12) {
                error(node, ReportEngine::tr("查询的行数限制须是不超过%1的数").arg(rowLimit));
                return false;
            }
        }
        *sql = out;
        return true;
    }

    // The rows of a named query, run once per report run.
    const Rows* query(const QDomNode& node, const QString& name)
    {
        // The name must be one of the template's queries; after that the rows at hand are tried
        // before the statement is prepared. An error names the line of the node asking, which may
        // be a band or a field rather than the query element.
        if (!querySql.contains(name)) {
            error(node, ReportEngine::tr("没有名为 %1 的查询").arg(name));
            return nullptr;
        }
        auto found = results.find(name);
        if (found != results.end())
            return &found.value();
        QString sql;
        QVariantList values;
        if (!prepare(node, querySql.value(name), &sql, &values))
            return nullptr;
        Rows& rows = results[name];
        if (dry) {
            // checkTemplate() gives no list: it wants nothing but the errors that prepare() finds.
            if (collect)
                collect->append({ name, sql, values, node.lineNumber() });
            return &rows;
        }
        // A real walk finds every statement fetched before it.
        error(node, ReportEngine::tr("查询 %1 没有运行").arg(name));
        return nullptr;
    }

    // A column of a row: by name or by number (from 0) for a query, by number or header text for a model.
    bool cell(const QDomElement& e, const Rows* rows, const ModelCopy* model, int r, QVariant* value)
    {
        // Returns true with value left null when the column is there but the row is not, so a
        // query without rows gives an empty field instead of an error.
        const QString column = e.attribute(QStringLiteral("column"));
        bool isNumber = false;
        const int number = column.toInt(&isNumber);
        if (rows) {
            // A column given as a number is a position, so "2" is the third column even if another
            // one is named 2. For a name the exact spelling wins, and letter case is ignored when
            // there is no such column.
            int c = isNumber ? number : int(rows->columns.indexOf(column));
            if (!isNumber && c < 0)
                for (int i = 0; i < rows->columns.size() && c < 0; ++i)
                    if (rows->columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
                        c = i;
            // A dry walk has no fetched columns to compare with, so a wrong column name of a query
            // comes out in the real walk.
            if (dry)
                return true;
            if (c < 0 || c >= rows->columns.size()) {
                error(e, ReportEngine::tr("查询没有列 %1").arg(column));
                return false;
            }
            if (r >= 0 && r < rows->rows.size())
                *value = rows->rows.at(r).at(c);
            return true;
        }
        if (!model)
            return true;
        // The models are copied before a run's dry walk, so a wrong header is found there, before
        // a statement is fetched. checkTemplate() has no models and has already returned above.
        const int c = isNumber ? number : int(model->headers.indexOf(column));
        if (c < 0) {
            error(e, ReportEngine::tr("数据模型没有列 %1").arg(column));
            return false;
        }
        // A model may have fewer columns on some runs (an order line with fewer cutting rows): empty then.
        if (c < model->headers.size() && r >= 0 && r < model->rows.size())
            *value = model->rows.at(r).at(c);
        return true;
    }

    QString field(const QDomElement& e)
    {
        // The attributes are tried in a fixed order: param, special, column. The first one present
        // decides. A parameter that was not given leaves the value null, which shows as nothing.
        QVariant value;
        const QString format = e.attribute(QStringLiteral("format"));
        if (e.hasAttribute(QStringLiteral("param"))) {
            const QString name = e.attribute(QStringLiteral("param"));
            if (parameters.contains(name))
                value = parameters.value(name);
        } else if (e.hasAttribute(QStringLiteral("special"))) {
            const QString what = e.attribute(QStringLiteral("special"));
            if (what == QLatin1String("page") || what == QLatin1String("pages")) {
                if (!inPageFrame) {
                    error(e, ReportEngine::tr("页码只能用在页眉和页脚"));
                    return QString();
                }
                // Returned unescaped, because pageHtml() searches for the mark exactly as it is.
                return QLatin1String(what == QLatin1String("page") ? pageMark : pagesMark);
            }
            if (what == QLatin1String("date"))
                value = QDate::currentDate();
            else if (what == QLatin1String("row") && inBand)
                value = row + 1;
            else {
                error(e, ReportEngine::tr("未知的特殊字段 %1").arg(what));
                return QString();
            }
        } else if (e.hasAttribute(QStringLiteral("column"))) {
            if (e.hasAttribute(QStringLiteral("query"))) {
                // A field that names a query reads that query's first row, even inside a band that
                // goes over other rows.
                const Rows* rows = query(e, e.attribute(QStringLiteral("query")));
                if (!rows || !cell(e, rows, nullptr, 0, &value))
                    return QString();
            } else if (!inBand) {
                error(e, ReportEngine::tr("列字段只能用在数据带中，或注明查询"));
                return QString();
            } else if (!cell(e, bandRows, bandModel, row, &value)) {
                return QString();
            }
        } else {
            error(e, ReportEngine::tr("字段需要 param、column 或 special 属性"));
            return QString();
        }
        if (e.attribute(QStringLiteral("picture")) == QLatin1String("true")) {
            QImage image;
            // Missing or unreadable picture data gives no tag and is not an error.
            if (value.isNull() || !image.loadFromData(value.toByteArray()))
                return QString();
            // The number of pictures so far makes the key: the first is img:0, the next img:1.
            // Pictures are not removed during a walk, so a key does not come twice.
            const QString key = QStringLiteral("img:%1").arg(images.size());
            images.insert(key, image);
            QString tag = QStringLiteral("<img src=\"%1\"").arg(key);
            for (const char* size : { "width", "height" })
                if (e.attribute(QLatin1String(size)).toInt() > 0)
                    tag += QStringLiteral(" %1=\"%2\"")
                               .arg(QLatin1String(size), QString::number(e.attribute(QLatin1String(size)).toInt()));
            return tag + QStringLiteral(" />");
        }
        // Bytes are kept whole for pictures; shown as text they are cut as a query's texts are.
        if (value.metaType().id() == QMetaType::QByteArray && value.toByteArray().size() > ReportFetch::MaxValueChars) {
            value = QString::fromUtf8(value.toByteArray().left(ReportFetch::MaxValueChars)) + QStringLiteral("…");
            bytesCut = true;
        }
        // A fragment of markup that the caller made (the item tables of an order line) goes in with the
        // tags and attributes a template may use; every other value is text.
        if (e.attribute(QStringLiteral("html")) == QLatin1String("true"))
            return cleanMarkup(value.toString());
        return HtmlFill::esc(textOf(value, format));
    }

    void band(const QDomElement& e, QString& out)
    {
        // The whole subtree is searched for an inner band before a row is written. The current
        // rows and row number are kept in a single set of fields, which an inner band would
        // overwrite.
        if (inBand || !e.elementsByTagName(QStringLiteral("band")).isEmpty()) {
            error(e, ReportEngine::tr("数据带不能嵌套"));
            return;
        }
        const Rows* rows = nullptr;
        const ModelCopy* model = nullptr;
        int count = 0;
        if (e.hasAttribute(QStringLiteral("query"))) {
            rows = query(e, e.attribute(QStringLiteral("query")));
            if (!rows)
                return;
            count = int(rows->rows.size());
        } else if (e.hasAttribute(QStringLiteral("model"))) {
            const QString name = e.attribute(QStringLiteral("model"));
            const auto found = models.find(name);
            model = found == models.end() ? nullptr : &found.value();
            if (!model && !dry) {
                error(e, ReportEngine::tr("没有名为 %1 的数据模型").arg(name));
                return;
            }
            count = model ? int(model->rows.size()) : 0;
        } else {
            error(e, ReportEngine::tr("数据带需要 query 或 model 属性"));
            return;
        }
        // One turn without a row is enough to reach the fields and groups inside, also when the
        // query has no rows yet or the model is not there.
        if (dry)
            count = 1;
        // From here on field() reads its columns through these. They are set back after the loop,
        // so that a column field outside a band is reported instead of reading the last band's
        // rows.
        inBand = true;
        bandRows = rows;
        bandModel = model;
        QString lastGroup;
        const bool pageEach = e.attribute(QStringLiteral("break")) == QLatin1String("page");
        for (row = 0; row < count; ++row) {
            // Breaks go between rows: three rows on pages of their own have two breaks and no
            // empty first page.
            if (pageEach && row > 0)
                out += pageBreak();
            for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
                const QDomElement child = n.toElement();
                if (!child.isNull() && child.tagName() == QLatin1String("group")) {
                    QVariant key;
                    cell(child, rows, model, row, &key);
                    const QString keyText = textOf(key, QString());
                    // With the keys A, A, B the group's content is written at the first and the
                    // third row. Just neighbouring rows are compared and nothing is sorted here,
                    // so A, B, A writes it three times; the query has to bring the rows in group
                    // order.
                    if (row == 0 || keyText != lastGroup)
                        children(child, out);
                    lastGroup = keyText;
                    continue;
                }
                node(n, out);
            }
            // Tested after a row, so a wrong column is reported at the first row and not again for
            // the rows behind it.
            if (!errors.isEmpty() || (stop && *stop))
                break;
        }
        inBand = false;
        bandRows = nullptr;
        bandModel = nullptr;
        row = -1;
    }

    // For a null node, such as a header the template does not have, firstChild() is null and
    // nothing is written.
    void children(const QDomNode& parent, QString& out)
    {
        for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
            node(n, out);
    }

    void node(const QDomNode& n, QString& out)
    {
        // Escaped again, because the XML parser has already turned the template's references into
        // plain characters.
        if (n.isText() || n.isCDATASection()) {
            out += HtmlFill::esc(n.nodeValue());
            return;
        }
        const QDomElement e = n.toElement();
        // XML comments and processing instructions end here and leave nothing in the output.
        if (e.isNull())
            return;
        const QString tag = e.tagName();
        if (tag == QLatin1String("field")) {
            out += field(e);
            return;
        }
        if (tag == QLatin1String("band")) {
            band(e, out);
            return;
        }
        if (tag == QLatin1String("pagebreak")) {
            out += pageBreak();
            return;
        }
        // A group that does not stand directly in a band arrives here too and is reported as an
        // unknown tag.
        if (!htmlTags().contains(tag)) {
            error(e, ReportEngine::tr("不能使用标记 <%1>").arg(tag));
            return;
        }
        out += QLatin1Char('<') + tag;
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            // A bad attribute is reported and left out while the walk goes on, so that one check
            // can list several errors.
            if (!htmlAttributes().contains(a.name())) {
                error(e, ReportEngine::tr("标记 <%1> 不能有属性 %2").arg(tag, a.name()));
                continue;
            }
            if (a.name() == QLatin1String("style") && !ReportStyle::allowed(a.value())) {
                error(e, ReportEngine::tr("标记 <%1> 的样式只能设置排版和颜色，不能引用文件或网址").arg(tag));
                continue;
            }
            out += QStringLiteral(" %1=\"%2\"").arg(a.name(), HtmlFill::esc(a.value()));
        }
        if (isVoid(tag)) {
            out += QStringLiteral(" />");
            return;
        }
        out += QLatin1Char('>');
        children(e, out);
        out += QStringLiteral("</") + tag + QLatin1Char('>');
    }
};

// ---- The output -----------------------------------------------------------------------------------------

// Text is laid out for a device of 96 dots per inch, whatever screen or printer shows it later.
ReportOutput::ReportOutput()
    : m_metrics(metricsDevice())
{
}

ReportOutput::~ReportOutput() = default;

// page counts from 0 and the number shown from 1. The total comes from the pages laid out, so this
// has to wait for layOut().
QString ReportOutput::pageHtml(const QString& part, int page) const
{
    QString html = part;
    html.replace(QLatin1String(pageMark), QString::number(page + 1));
    html.replace(QLatin1String(pagesMark), QString::number(pageCount()));
    return html;
}

namespace {
// page: the width to lay the text out in and the height of a page (-1: one endless page).
std::unique_ptr<QTextDocument> makeDocument(
    const QString& html, const QFont& font, QPaintDevice* device, const QHash<QString, QImage>& images, QSizeF page)
{
    // The layout keeps the pointer to the device, so the device must live longer than the
    // document. It is set before the text comes in, so that the text is measured with it.
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    // The page goes before the text: the text is then laid out once, at its own width and in its
    // pages. Set after it, each change lays the whole text out again (three times for a long body).
    doc->setPageSize(page);
    // Added under the keys that field() wrote, before the text that refers to them is laid out.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        doc->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    doc->setHtml(html);
    return doc;
}
}

bool ReportOutput::layOut(const std::atomic<bool>& stop)
{
    // Header and footer are measured first because the body gets the height they leave. On A4 with
    // 10 mm margins the content is about 1047 units high; with a header of 40 and a footer of 20
    // the body has about 987.
    QImage metrics = metricsDevice();
    const QRectF content = m_layout.paintRect(QPageLayout::Inch);
    const qreal width = content.width() * Dpi;
    const qreal height = content.height() * Dpi;
    // The page numbers are at most this wide in any header or footer.
    const auto measure = [&](const QString& html) {
        if (html.isEmpty())
            return qreal(0);
        QString wide = html;
        wide.replace(QLatin1String(pageMark), QStringLiteral("9999"));
        wide.replace(QLatin1String(pagesMark), QStringLiteral("9999"));
        return makeDocument(wide, m_font, &metrics, m_images, QSizeF(width, -1))->size().height();
    };
    m_headerHeight = measure(m_headerHtml);
    m_footerHeight = measure(m_footerHtml);
    // At least half an inch, so that a tall header and footer do not leave the body a height of
    // zero or less, which could not be divided into pages.
    m_bodyHeight = qMax(height - m_headerHeight - m_footerHeight, Dpi / 2);
    const std::unique_ptr<QTextDocument> body
        = makeDocument(m_bodyHtml, m_font, &metrics, m_images, QSizeF(width, m_bodyHeight));
    if (stop)
        return false;
    // A long text is laid out only in part when it is set; the rest now, block by block so that a stop is
    // heard between them.
    QAbstractTextDocumentLayout* layout = body->documentLayout();
    for (QTextBlock block = body->begin(); block.isValid() && !stop; block = block.next())
        layout->blockBoundingRect(block);
    QList<QPicture> pages;
    const int count = body->pageCount();
    for (int page = 0; page < count && !stop; ++page) {
        QPicture picture;
        QPainter painter(&picture);
        // Moves the page's strip of the long body up to the top. With a body height of 987 the
        // second page takes the strip from 987 to 1974 and draws it from 0.
        painter.translate(0, -page * m_bodyHeight);
        body->drawContents(&painter, QRectF(0, page * m_bodyHeight, width, m_bodyHeight));
        painter.end();
        pages << picture;
    }
    if (stop)
        return false;
    // Stored when the last page is done, so a stopped layout does not leave some of the pages
    // behind.
    m_pages = pages;
    m_plainText = body->toPlainText();
    return true;
}

int ReportOutput::pageCount() const
{
    return int(m_pages.size());
}

// The whole sheet with its margins, in units of 1/96 inch.
QSizeF ReportOutput::pageSize() const
{
    return m_layout.fullRect(QPageLayout::Inch).size() * Dpi;
}

QPageLayout ReportOutput::pageLayout() const
{
    return m_layout;
}

// Draws in units of 1/96 inch from the corner of the sheet; the caller scales the painter to its
// device. Header and footer are laid out anew for the page, since their numbers differ, while the
// body is played back from its picture. A page out of range draws nothing.
void ReportOutput::paintPage(QPainter* painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const QRectF content = m_layout.paintRect(QPageLayout::Inch);
    const qreal width = content.width() * Dpi;
    painter->save();
    painter->translate(content.topLeft() * Dpi);
    if (!m_headerHtml.isEmpty())
        makeDocument(pageHtml(m_headerHtml, page), m_font, &m_metrics, m_images, QSizeF(width, -1))
            ->drawContents(painter);
    painter->translate(0, m_headerHeight);
    // Saved apart so that the clip and the scale end with the body. The move past the header was
    // made before and stays, and the footer's place counts on it.
    painter->save();
    painter->setClipRect(QRectF(0, 0, width, m_bodyHeight), Qt::IntersectClip);
    // A picture is drawn scaled from its own resolution to the device's; the painter already is.
    const QPicture& body = m_pages.at(page);
    // For a picture of 96 dots per inch on a device of 300 the factor is 0.32, which cancels the
    // 3.125 that drawing the picture brings in.
    painter->scale(qreal(body.logicalDpiX()) / painter->device()->logicalDpiX(),
        qreal(body.logicalDpiY()) / painter->device()->logicalDpiY());
    painter->drawPicture(0, 0, body);
    painter->restore();
    painter->translate(0, m_bodyHeight);
    if (!m_footerHtml.isEmpty())
        makeDocument(pageHtml(m_footerHtml, page), m_font, &m_metrics, m_images, QSizeF(width, -1))
            ->drawContents(painter);
    painter->restore();
}

bool ReportOutput::paintAll(QPagedPaintDevice* device) const
{
    // The device gets no margins, because paintPage() moves past the report's own; otherwise they
    // would count twice.
    QPageLayout paper(m_layout.pageSize(), m_layout.orientation(), QMarginsF());
    if (!device->setPageLayout(paper))
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // The device's dots for one unit of the report: 300 / 96 = 3.125 for the writer set up in
    // toPdf().
    const qreal scale = device->logicalDpiX() / Dpi;
    for (int page = 0; page < pageCount(); ++page) {
        // Beginning to paint has opened the first page already, so a new one is asked for from the
        // second on.
        if (page > 0 && !device->newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        paintPage(&painter, page);
        painter.restore();
    }
    return painter.end();
}

QByteArray ReportOutput::toPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer has a block of its own so that it is gone before its bytes are used below. An
        // empty array tells the caller that painting failed.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(m_title);
        writer.setCreator(QCoreApplication::applicationName());
        if (!paintAll(&writer))
            return QByteArray();
    }
    return PdfTextLayer::mend(bytes);
}

QString ReportOutput::toHtml() const
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                  "<body style=\"font-family:'%2'\">\n")
                       .arg(HtmlFill::esc(m_title), m_font.family());
    // HTML has no pages here: the header comes once with number 1, and the footer once with the
    // number of the last page.
    html += pageHtml(m_headerHtml, 0) + QLatin1Char('\n') + m_bodyHtml + QLatin1Char('\n')
        + pageHtml(m_footerHtml, pageCount() - 1) + QStringLiteral("\n</body></html>\n");
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        it.value().save(&buffer, "PNG");
        // The closing quote is part of the search, so img:1 is not found inside img:10. With the
        // pictures written into the text, the HTML needs no picture files beside it.
        html.replace(QStringLiteral("src=\"%1\"").arg(it.key()),
            QStringLiteral("src=\"data:image/png;base64,%1\"").arg(QString::fromLatin1(png.toBase64())));
    }
    return html;
}

QString ReportOutput::plainText() const
{
    return m_plainText;
}

// ---- The engine -----------------------------------------------------------------------------------------

ReportEngine::ReportEngine() = default;

// Forgets the parameters and the last result, but not the template's path or the models.
void ReportEngine::reset()
{
    m_parameters.clear();
    m_error.clear();
    m_output.reset();
    m_queryCount = 0;
}

void ReportEngine::setReportFile(const QString& path)
{
    m_file = path;
}

void ReportEngine::addParameter(const QString& name, const QString& value)
{
    m_parameters.insert(name, value);
}

// A second model under the same name takes the place of the first. Its rows are read when a run
// starts, so changes made until then are seen.
void ReportEngine::addItemModel(QAbstractItemModel* model, const QString& name)
{
    m_models.insert(name, model);
}

// Drops the output as well, so that an error does not stand beside a report from before.
bool ReportEngine::fail(const QString& message)
{
    m_error = message;
    m_output.reset();
    return false;
}

// Blocks the calling thread until the end, though the work itself goes the way of a started run,
// on a thread of its own.
bool ReportEngine::runReport()
{
    startReport();
    waitForRun();
    return !hasError();
}

bool ReportEngine::runText(const QString& text)
{
    startText(text);
    waitForRun();
    return !hasError();
}

void ReportEngine::startReport()
{
    start(m_file, QString());
}

void ReportEngine::startText(const QString& text)
{
    // The null file tells Job::run() to use the text instead of reading a template from disk.
    start(QString(), text);
}

namespace {
// The parts of a template, checked for their form; errors name their lines.
struct Parsed {
    QDomDocument doc;
    QDomElement header, body, footer;
    QPageLayout layout;
    qreal fontSize = 10;
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    QString title;
    QHash<QString, QString> queries;
    QStringList errors;
};

// Judges the frame of the template: the page settings, the parts and the names of the queries.
// What stands inside header, body and footer is left to a Run. Broken XML or a wrong root ends it
// at once; other errors are gathered so that they can be shown together.
Parsed parse(const QString& text)
{
    Parsed p;
    QString message;
    int line = 0, column = 0;
    if (!p.doc.setContent(text, &message, &line, &column)) {
        p.errors << ReportEngine::tr("第%1行第%2列: %3").arg(line).arg(column).arg(message);
        return p;
    }
    const QDomElement root = p.doc.documentElement();
    if (root.tagName() != QLatin1String("report")) {
        p.errors << ReportEngine::tr("第%1行: 模板的根元素必须是 <report>").arg(root.lineNumber());
        return p;
    }
    p.title = root.attribute(QStringLiteral("title"));
    // Upright A4 with 10 mm margins holds for a template that has no page element or leaves these
    // attributes out.
    QPageSize size(QPageSize::A4);
    QMarginsF margins(10, 10, 10, 10);
    bool landscape = false;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        const auto bad
            = [&](const QString& what) { p.errors << ReportEngine::tr("第%1行: %2").arg(e.lineNumber()).arg(what); };
        if (tag == QLatin1String("page")) {
            const QString name = e.attribute(QStringLiteral("size"), QStringLiteral("A4"));
            // In millimetres. A missing or unreadable side gives 0, and then the size name
            // decides; with both sides above 0 the name is not looked at.
            const double w = e.attribute(QStringLiteral("width")).toDouble();
            const double h = e.attribute(QStringLiteral("height")).toDouble();
            if (w > 0 && h > 0)
                size = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
            else if (name == QLatin1String("A4"))
                size = QPageSize(QPageSize::A4);
            else if (name == QLatin1String("A5"))
                size = QPageSize(QPageSize::A5);
            else if (name == QLatin1String("B5"))
                size = QPageSize(QPageSize::B5);
            else
                bad(ReportEngine::tr("未知的纸张 %1").arg(name));
            landscape = e.attribute(QStringLiteral("orientation")) == QLatin1String("landscape");
            if (e.hasAttribute(QStringLiteral("margins"))) {
                // "10 15 10 20" is left 10, top 15, right 10 and bottom 20. A wrong count, a part
                // that is no number or a negative one is reported, and the default margins stay.
                const QStringList parts
                    = e.attribute(QStringLiteral("margins")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                bool ok = parts.size() == 4;
                QList<double> mm;
                for (const QString& part : parts) {
                    bool number = false;
                    mm << part.toDouble(&number);
                    ok = ok && number && mm.last() >= 0;
                }
                if (ok)
                    margins = QMarginsF(mm.at(0), mm.at(1), mm.at(2), mm.at(3));
                else
                    bad(ReportEngine::tr("页边距须是四个毫米数: 左 上 右 下"));
            }
            if (e.hasAttribute(QStringLiteral("font-size"))) {
                bool ok = false;
                p.fontSize = e.attribute(QStringLiteral("font-size")).toDouble(&ok);
                if (!ok || p.fontSize < 4 || p.fontSize > 72)
                    bad(ReportEngine::tr("字号须在4到72之间"));
            }
            if (e.hasAttribute(QStringLiteral("font")))
                p.fontFamily = e.attribute(QStringLiteral("font"));
        } else if (tag == QLatin1String("query")) {
            const QString name = e.attribute(QStringLiteral("name"));
            if (name.isEmpty())
                bad(ReportEngine::tr("查询需要 name 属性"));
            else if (p.queries.contains(name))
                bad(ReportEngine::tr("查询 %1 重复").arg(name));
            else
                p.queries.insert(name, e.text());
        } else if (tag == QLatin1String("header")) {
            p.header = e;
        } else if (tag == QLatin1String("footer")) {
            p.footer = e;
        } else if (tag == QLatin1String("body")) {
            p.body = e;
        } else {
            bad(ReportEngine::tr("模板中不能有 <%1>").arg(tag));
        }
    }
    if (p.body.isNull())
        p.errors << ReportEngine::tr("第%1行: 模板没有 <body>").arg(root.lineNumber());
    p.layout = QPageLayout(
        size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    // Left and right margins of 80 mm on an A5 sheet 148 mm wide would leave a width of -12 mm,
    // which counts as empty.
    if (!p.layout.isValid() || p.layout.paintRect().isEmpty())
        p.errors << ReportEngine::tr("第%1行: 页边距超出了纸张").arg(root.lineNumber());
    return p;
}

}

QStringList ReportEngine::checkTemplate(const QString& text)
{
    // Walks the template dry, without parameters, models or a database. Errors in its frame end
    // the check early, since the parts to walk may then be missing.
    Parsed p = parse(text);
    if (!p.errors.isEmpty())
        return p.errors;
    const QMap<QString, QString> noParameters;
    const Models noModels;
    Run run(noParameters, noModels, true);
    for (auto it = p.queries.cbegin(); it != p.queries.cend(); ++it)
        run.querySql.insert(it.key(), it.value());
    QString out;
    run.inPageFrame = true;
    run.children(p.header, out);
    run.children(p.footer, out);
    run.inPageFrame = false;
    run.children(p.body, out);
    // A query no band or field names is still checked.
    const QDomElement root = p.doc.documentElement();
    for (QDomElement e = root.firstChildElement(QStringLiteral("query")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("query")))
        run.query(e, e.attribute(QStringLiteral("name")));
    // A faulty query is not remembered in results, so it is reported again for another node that
    // uses it; two of those on one line give the same message.
    run.errors.removeDuplicates();
    return run.errors;
}

// What one run reads and what its thread leaves: shared by the engine and the thread, so that a run the
// engine drops ends on its own.
struct ReportEngine::Job {
    // The template's file, read on the run's thread, or else its text.
    QString file;
    QString text;
    QString connection;
    int rowLimit = DefaultRowLimit;
    double timeLimit = DefaultTimeLimit;
    QMap<QString, QString> parameters;
    Models models;
    // Called on the run's thread as a phase begins, and no longer once the run is cancelled.
    std::function<void(Phase)> hook;

    std::atomic<bool> cancelled { false };
    QMutex mutex;
    // The fetch running now, stopped by cancel().
    ReportFetch* fetch = nullptr;

    // The run's thread writes this and the next two, and take() reads them after run() has ended,
    // so they need no lock.
    QString error;
    int queryCount = 0;
    std::shared_ptr<ReportOutput> output;

    void cancel()
    {
        // The flag goes first. A fetch that is not registered yet is then kept from starting by
        // the test in run(), and one that is registered is told here.
        cancelled = true;
        const QMutexLocker lock(&mutex);
        if (fetch)
            fetch->cancel();
    }
    void enter(Phase phase)
    {
        if (hook && !cancelled)
            hook(phase);
    }
    // A stopped run says that it was stopped whatever message comes in, since breaking off a fetch
    // can make it fail with one of its own.
    void fail(const QString& message) { error = cancelled ? ReportEngine::tr("报表已停止") : message; }
    void run();
};

void ReportEngine::Job::run()
{
    if (!file.isNull()) {
        QFile f(file);
        if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
            return fail(tr("无法打开报表模板 %1").arg(file));
        text = QString::fromUtf8(f.readAll());
    }
    Parsed p = parse(text);
    if (!p.errors.isEmpty())
        return fail(p.errors.join(QLatin1Char('\n')));
    // Both walks go through here, so the dry one meets the queries that the real one will ask for.
    // Without an output the markup is thrown away.
    const auto walk = [&](Run& run, ReportOutput* output) {
        for (auto it = p.queries.cbegin(); it != p.queries.cend(); ++it)
            run.querySql.insert(it.key(), it.value());
        QString ignored;
        run.inPageFrame = true;
        run.children(p.header, output ? output->m_headerHtml : ignored);
        run.children(p.footer, output ? output->m_footerHtml : ignored);
        run.inPageFrame = false;
        run.children(p.body, output ? output->m_bodyHtml : ignored);
    };

    // The statements the template runs, with their values, before any of them runs.
    QList<ReportFetch::Statement> statements;
    {
        // Errors found here end the run before the database is asked. A query that no band or
        // field names is not collected and so does not run.
        Run collect(parameters, models, true);
        collect.collect = &statements;
        collect.rowLimit = rowLimit;
        walk(collect, nullptr);
        if (!collect.errors.isEmpty()) {
            collect.errors.removeDuplicates();
            return fail(collect.errors.join(QLatin1Char('\n')));
        }
    }

    enter(Phase::Fetching);
    QHash<QString, Rows> fetched;
    if (!statements.isEmpty()) {
        ReportFetch fetch(connection, rowLimit, timeLimit);
        {
            const QMutexLocker lock(&mutex);
            // Lets cancel() reach the fetch. It is taken back under the same lock before the fetch
            // goes out of scope, so that cancel() does not call one that is gone.
            this->fetch = &fetch;
        }
        const bool ok = !cancelled && fetch.run(statements);
        {
            const QMutexLocker lock(&mutex);
            this->fetch = nullptr;
        }
        // Set before the result is looked at, so the number is there for a failed fetch too.
        queryCount = int(statements.size());
        if (!ok)
            return fail(fetch.error());
        fetched = fetch.results();
    }

    enter(Phase::Building);
    Run run(parameters, models, false, &cancelled);
    // With the rows in place query() answers from them, and no statement runs during this walk.
    run.results = fetched;
    auto made = std::make_shared<ReportOutput>();
    walk(run, made.get());
    // Tested before the markup is used: a band may have broken off between two rows, and what was
    // built is then not whole.
    if (cancelled)
        return fail(QString());
    if (!run.errors.isEmpty())
        return fail(run.errors.join(QLatin1Char('\n')));
    // A result cut at the cap is said at the top of the report, so that nobody takes it for the whole.
    QString notes;
    for (const ReportFetch::Statement& statement : std::as_const(statements)) {
        // The name and the number are filled in by one arg() call, so a "%2" inside a query's name
        // stays text.
        if (fetched.value(statement.name).truncated)
            notes += QStringLiteral("<p style=\"color:#c00000\">%1</p>")
                         .arg(HtmlFill::esc(tr("查询 %1 的结果超过%2行，报表只含前%2行。")
                                                .arg(statement.name, QString::number(rowLimit))));
        if (fetched.value(statement.name).cut)
            notes += QStringLiteral("<p style=\"color:#c00000\">%1</p>")
                         .arg(HtmlFill::esc(tr("查询 %1 的结果太大，已被截断：超过%2个字的值只含前%2个字，"
                                               "全部数据超过%3个字后的行没有列出。")
                                                .arg(statement.name, QString::number(ReportFetch::MaxValueChars),
                                                    QString::number(ReportFetch::MaxResultChars))));
    }
    if (run.bytesCut)
        notes += QStringLiteral("<p style=\"color:#c00000\">%1</p>")
                     .arg(HtmlFill::esc(tr("报表中超过%1字节的数据只列出了前%1字节。")
                                            .arg(QString::number(ReportFetch::MaxValueChars))));
    // Put in before layOut(), so that the notes take their room on the first page and count in the
    // number of pages.
    made->m_bodyHtml.prepend(notes);
    made->m_layout = p.layout;
    made->m_title = p.title;
    made->m_images = run.images;
    made->m_font = QFont(p.fontFamily);
    made->m_font.setPointSizeF(p.fontSize);
    // Shaping takes the Chinese fonts' own digit glyphs, which no character maps to: a PDF's text layer then
    // loses every digit. Latin and Chinese text need no shaping.
    made->m_font.setStyleStrategy(QFont::PreferNoShaping);
    enter(Phase::LayingOut);
    if (cancelled || !made->layOut(cancelled))
        return fail(QString());
    // Handed over as the last step, so output stays null unless the steps above went through.
    output = std::move(made);
}

ReportEngine::~ReportEngine()
{
    // Runs dropped earlier may still be on their way, so their threads are waited for along with
    // the current one. Cancelling first lets the current run end at its next check instead of
    // going through to its end.
    m_threads << m_thread;
    if (m_job)
        m_job->cancel();
    for (const QPointer<QThread>& thread : std::as_const(m_threads))
        if (thread)
            thread->wait();
}

void ReportEngine::start(const QString& file, const QString& text)
{
    const double begun = threadMilliseconds();
    if (m_job) {
        // Dropped without a word: whoever starts anew wants only the new run's end.
        m_job->cancel();
        // Kept so that the destructor can wait for it.
        m_threads << m_thread;
    }
    // Threads delete themselves after they finish, which leaves null pointers in the list.
    m_threads.removeIf([](const QPointer<QThread>& t) { return t.isNull(); });
    m_error.clear();
    m_output.reset();
    m_queryCount = 0;
    m_stopped = false;
    auto job = std::make_shared<Job>();
    // The job gets copies of the settings, so a change made to the engine during the run counts
    // for the next one.
    job->file = file;
    job->text = text;
    job->connection = m_connection;
    job->rowLimit = m_rowLimit;
    job->timeLimit = m_timeLimit;
    job->parameters = m_parameters;
    job->hook = m_hook;
    // A model deleted meanwhile is simply gone.
    for (auto it = m_models.cbegin(); it != m_models.cend(); ++it)
        if (it.value())
            job->models.insert(it.key(), ModelCopy(it.value()));
    m_job = job;
    QThread* thread = QThread::create([job] { job->run(); });
    m_thread = thread;
    // Connected before start(), so that a short run does not finish unheard. The engine as context
    // brings take() to the engine's thread, and the captured job lets take() tell an old run from
    // the current one.
    connect(thread, &QThread::finished, this, [this, job] { take(job); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    // The models are copied on the calling thread, so the cost of that is part of this figure.
    m_longestSlice = threadMilliseconds() - begun;
}

// Takes the result directly, because the thread's finished signal needs an event loop to arrive.
// When the signal is delivered later, its job is no longer the current one, so finished() is sent
// once. Without a run nothing happens.
void ReportEngine::waitForRun()
{
    if (m_thread)
        m_thread->wait();
    if (m_job)
        take(m_job);
}

// The job comes by value because waitForRun() hands in m_job itself, which is reset below while
// the job is still read.
void ReportEngine::take(std::shared_ptr<Job> job)
{
    if (job != m_job)
        return;
    const double begun = threadMilliseconds();
    // Cleared before finished() is sent, so that a slot connected to it can start the next run.
    m_job.reset();
    m_thread = nullptr;
    m_queryCount = job->queryCount;
    m_stopped = job->cancelled;
    if (m_stopped)
        fail(tr("报表已停止"));
    else if (!job->error.isEmpty())
        fail(job->error);
    else
        m_output = job->output;
    // The larger of the two stretches, start and take-over, for which the run held the engine's
    // thread.
    m_longestSlice = qMax(m_longestSlice, threadMilliseconds() - begun);
    emit finished();
}

void ReportEngine::cancel()
{
    if (!m_job)
        return;
    m_job->cancel();
    // From another thread the stop is just passed on: the run's thread ends, and take() reports it
    // on the engine's thread.
    if (QThread::currentThread() != thread())
        return;
    // The thread goes on to its next check and ends unseen; the run ends here.
    m_threads << m_thread;
    m_thread = nullptr;
    // With m_job gone, take() ignores the old thread when it finishes, and finished() is sent from
    // here alone.
    m_job.reset();
    m_stopped = true;
    fail(tr("报表已停止"));
    emit finished();
}
