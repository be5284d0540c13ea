#include "xsqltabelmodel.h"

#include "sqltransaction.h"

#include "listpages.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <functional>
#include <vector>

namespace {

// Serves a select statement to a model a page at a time. Pages read one after the other grow, so
// walking a whole list takes few statements; only the pages used last are kept, so walking it
// holds a bounded number of rows. A list in the order of a one-column key reads on after the last
// key read (the server seeks to it through the key), so walking the list costs the same per row
// however long it is; a jump back reads a small page by its position.
class PagedResult : public QSqlResult {
public:
    // A page read as its rows' keys first, then those rows: for a condition that keeps some rows through
    // subqueries, where the server would otherwise gather and sort every whole row the condition keeps
    // before it hands over the first page; the keys alone are found and sorted on the table's keys.
    struct ByKeys {
        // The keys of the rows under the condition (as `page_key`), in the list's order.
        QString keys;
        // The list's rows without a condition, and its order.
        QString rows;
        QString orderBy;
        // The key column.
        QString key;
    };

    // statement: in a fixed order. keyed: the same rows unordered, and the name of the key column
    // they are ordered by; empty when the list is ordered otherwise.
    // prefix: put before every page's statement (a setting of the server for that statement only).
    // columns: the list's columns as the model knows them, the columns of a list whose first page failed.
    PagedResult(const QSqlDatabase& db, const QString& statement, const QString& keyed, const QString& keyColumn,
        const QString& prefix, const QSqlRecord& columns, const ByKeys& byKeys = {})
        : QSqlResult(db.driver())
        , db(db)
        , columns(columns)
        , statement(statement)
        , keyed(keyed)
        , keyColumn(keyColumn)
        , prefix(prefix)
        , byKeys(byKeys)
    {
    }

    // first: the first page read elsewhere, whole or failed.
    bool start(XSqlTabelModel::FirstPage* first)
    {
        setQuery(statement);
        setSelect(true);
        setForwardOnly(false);
        if (first && !first->ok) {
            // Not read again here: a list whose page failed elsewhere shows no rows and the error.
            setLastError(first->error);
            return false;
        }
        if (first)
            adopt(std::move(*first));
        else if (!load(0, firstPageRows))
            return false;
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }

protected:
    QVariant data(int i) override
    {
        const Page* page = pageOf(at());
        if (!page || i < 0 || i >= page->columns)
            return QVariant();
        const int start = page->starts[size_t(at() - page->first)];
        return start >= 0 ? page->values[size_t(start) + i] : QVariant();
    }
    bool isNull(int i) override { return data(i).isNull(); }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override
    {
        if (i < 0 || (total >= 0 && i >= total))
            return false;
        if (!pageOf(i)) {
            // Reading on past the last page read (an export walking the list) reads on from there in growing
            // pages. A row before it whose page was dropped is read again in a small page around it, which
            // leaves where reading on goes on from: a jump back and forth reads two small pages, not every
            // page between. Where the list is only shown, that page is read elsewhere and the row is empty
            // until it comes.
            if (i >= loadedUpTo) {
                while (!pageOf(i)) {
                    if ((total >= 0 && i >= total) || !loadOnward())
                        return false;
                }
            } else if (readElsewhere(i) || !loadAround(i)) {
                return false;
            }
        }
        if (!turn(*pageOf(i), i)) {
            // The page's result is gone with its connection: the page is read again.
            dropPage(pageOf(i));
            if (readElsewhere(i) || !loadAround(i) || !turn(*pageOf(i), i))
                return false;
        }
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override
    {
        while (total < 0) {
            if (!loadOnward())
                return false;
        }
        return total > 0 && fetch(total - 1);
    }
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
    // The columns as the model knew them while no page came whole: a list never loses its columns.
    QSqlRecord record() const override { return fields.isEmpty() ? columns : fields; }

private:
    struct Page {
        int first = 0;
        int rows = 0;
        int columns = 0;
        // The page as the server sent it. A row is turned into values when it is first asked for: a list
        // shows a screen of a page's rows, and turning every value of every row costs more than reading it.
        QSqlQuery result;
        // The values of the rows turned so far, row after row in one block (a page costs few allocations
        // and no room for the rows never shown), and where each row's values begin, -1 for a row not turned.
        std::vector<QVariant> values;
        std::vector<int> starts;
        quint64 used = 0;
    };

    // Turns the page's row (counted in the list) into values; false when its result is gone.
    static bool turn(Page& page, int row)
    {
        const int at = row - page.first;
        if (page.starts[size_t(at)] >= 0)
            return true;
        if (!page.result.seek(at))
            return false;
        const size_t start = page.values.size();
        for (int c = 0; c < page.columns; ++c)
            page.values.push_back(page.result.value(c));
        page.starts[size_t(at)] = int(start);
        return true;
    }

    void dropPage(const Page* page) { pages.erase(pages.begin() + (page - pages.data())); }

    // A small page around a row before the last one read: a jump back.
    bool loadAround(int row)
    {
        return load(qMax(0, row - firstPageRows / 2), firstPageRows, QString(), false) && pageOf(row);
    }

    // Asks for the page around the row elsewhere; false when it is to be read here.
    bool readElsewhere(int row)
    {
        if (!elsewhere)
            return false;
        const int first = qMax(0, row - firstPageRows / 2);
        return elsewhere(serial, first, firstPageRows, statementAt(first, firstPageRows));
    }

    Page* pageOf(int row)
    {
        for (Page& p : pages) {
            if (row >= p.first && row < p.first + p.rows) {
                p.used = ++clock;
                return &p;
            }
        }
        return nullptr;
    }

    // The page after the last one read, larger than that one.
    bool loadOnward()
    {
        int rows = qMin(lastRows * 2, maxPageRows);
        const QString sql = onwardStatement(loadedUpTo, &rows);
        return load(loadedUpTo, rows, sql);
    }

    // pageStatement: the page's whole statement, its prefix included; empty: the list's rows from first.
    // onward: the page reads on after the last one read; else it is read again around a row before that.
    bool load(int first, int rows, const QString& pageStatement = QString(), bool onward = true)
    {
        const QString sql = pageStatement.isEmpty() ? statementAt(first, rows) : pageStatement;
        QSqlQuery q(db);
        // Kept whole on this side, so that its rows are turned into values in any order.
        q.setForwardOnly(false);
        if (!q.exec(sql)) {
            setLastError(q.lastError());
            qWarning("list page not read: %s", qPrintable(q.lastError().text()));
            return false;
        }
        // A page that came without its columns did not come whole (the session ended as it was sent).
        if (q.record().isEmpty()) {
            setLastError(QSqlError(
                QStringLiteral("the list's page came without its columns"), QString(), QSqlError::ConnectionError));
            qWarning("list page not read: it came without its columns");
            return false;
        }
        if (fields.isEmpty()) {
            fields = q.record();
            if (!keyColumn.isEmpty())
                keyIndex = fields.indexOf(db.driver()->stripDelimiters(keyColumn, QSqlDriver::FieldName));
        }
        const int columns = q.record().count();
        Page page;
        page.first = first;
        page.used = ++clock;
        page.columns = columns;
        page.rows = q.size();
        if (page.rows < 0)
            page.rows = q.last() ? q.at() + 1 : 0;
        // Room for about a screen of rows.
        page.values.reserve(size_t(qMin(page.rows, 64)) * columns);
        page.starts.assign(size_t(page.rows), -1);
        page.result = std::move(q);
        if (onward)
            keep(std::move(page), rows);
        else
            keepAside(std::move(page));
        return true;
    }

    // Keeps a page read again before the last one read, in place of the page used longest ago.
    void keepAside(Page&& page)
    {
        if (page.rows == 0)
            return;
        if (pages.size() >= keptPages) {
            auto oldest = std::min_element(
                pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.used < b.used; });
            pages.erase(oldest);
        }
        pages.push_back(std::move(page));
    }

    // Keeps a page read for rows rows from its first: the last read, the one the next reads on from.
    void keep(Page&& page, int rows)
    {
        const int first = page.first;
        if (page.rows < rows)
            total = first + page.rows;
        loadedUpTo = first + page.rows;
        lastRows = rows;
        lastKey = QVariant();
        if (page.rows == 0)
            return;
        // The next page reads on after the last row's key.
        if (keyIndex >= 0 && turn(page, first + page.rows - 1))
            lastKey = page.values[size_t(page.starts[size_t(page.rows - 1)]) + keyIndex];
        if (pages.size() >= keptPages) {
            auto oldest = std::min_element(
                pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.used < b.used; });
            pages.erase(oldest);
        }
        pages.push_back(std::move(page));
    }

    // A page whose rows were read elsewhere, every row's values at hand.
    // The values are taken over, not copied: a page of thousands of rows copied on the window's thread held it
    // for longer than a frame.
    Page pageOfValues(int first, XSqlTabelModel::FirstPage&& read)
    {
        Page page;
        page.first = first;
        page.used = ++clock;
        page.columns = read.fields.count();
        page.rows = read.rows;
        page.values = std::move(read.values);
        page.starts.resize(size_t(page.rows));
        for (int row = 0; row < page.rows; ++row)
            page.starts[size_t(row)] = row * page.columns;
        return page;
    }

    // The first page as read elsewhere: every row's values at hand.
    void adopt(XSqlTabelModel::FirstPage&& first)
    {
        fields = first.fields;
        // The next page reads on after the last row's key, as after a page read here.
        if (!keyColumn.isEmpty())
            keyIndex = fields.indexOf(db.driver()->stripDelimiters(keyColumn, QSqlDriver::FieldName));
        keep(pageOfValues(0, std::move(first)), firstPageRows);
    }

public:
    // Which list this is: a page read elsewhere for one list is never taken by another.
    const quint64 serial = ++lists;

    // The statement of the page that reading on to the row would read, and its rows; empty when that row
    // is at hand (read already, past the end, or found otherwise than by one statement).
    QString onwardStatement(int row, int* rows) const
    {
        if (row < loadedUpTo || total >= 0)
            return QString();
        *rows = qMin(lastRows * 2, maxPageRows);
        if (keyIndex < 0 || lastKey.isNull())
            return statementAt(loadedUpTo, *rows);
        QSqlField key(QString(), lastKey.metaType());
        key.setValue(lastKey);
        const QString literal = db.driver()->formatValue(key);
        // Joined, not filled in with arg(): the list's own statement holds its search texts, whose
        // LIKE patterns ('%1%') a later arg() would fill in.
        return prefix + QStringLiteral("SELECT * FROM (") + keyed + QStringLiteral(") AS `paged` WHERE `paged`.")
            + keyColumn + QStringLiteral(" > ") + literal + QStringLiteral(" ORDER BY `paged`.") + keyColumn
            + QStringLiteral(" LIMIT ") + QString::number(*rows);
    }
    int rowsRead() const { return loadedUpTo; }

    // Takes the rows read elsewhere by onwardStatement's statement, when they are still the next to read.
    void takeOnward(int first, int rows, XSqlTabelModel::FirstPage&& read)
    {
        if (first != loadedUpTo || total >= 0 || read.fields.count() != fields.count())
            return;
        keep(pageOfValues(first, std::move(read)), rows);
    }
    // The page after the last one read failed: the list ends there, with the page's error, so that whatever
    // reads on stops instead of asking again for ever.
    void failOnward(const QSqlError& error)
    {
        if (total < 0)
            total = loadedUpTo;
        setLastError(error);
    }
    // Takes a page read elsewhere again (readElsewhere); false when it is not the list's.
    bool takeAside(int first, XSqlTabelModel::FirstPage&& read)
    {
        if (!read.ok || read.fields.count() != fields.count() || first >= loadedUpTo || pageOf(first))
            return false;
        // Rows past the last one read are read on in their turn.
        read.rows = qMin(read.rows, loadedUpTo - first);
        read.values.resize(size_t(read.rows) * size_t(read.fields.count()));
        keepAside(pageOfValues(first, std::move(read)));
        return true;
    }
    // Asked for a page to read elsewhere: the list's serial, the page's first row, its rows and statement; true
    // when it will be read there.
    std::function<bool(quint64, int, int, const QString&)> elsewhere;

    static QString firstPageStatement(const QString& statement)
    {
        return statement + QStringLiteral(" LIMIT %1 OFFSET 0").arg(firstPageRows);
    }

    // The whole statement of the page of rows rows from the row first. A list read keys first finds the keys of
    // the page's rows in a derived table of its own, sorted on the keys alone (a derived table with a limit is
    // read before it is joined), then those rows through their key: one statement, so that any connection
    // reads any of its pages as it reads a page of another list.
    static QString statementAt(
        const QString& statement, const QString& prefix, const ByKeys& byKeys, int first, int rows)
    {
        const QString limit = QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(first);
        if (byKeys.keys.isEmpty())
            return prefix + statement + limit;
        return byKeys.rows + QStringLiteral(" JOIN (") + byKeys.keys + limit + QStringLiteral(") AS `page_keys` ON ")
            + byKeys.key + QStringLiteral(" = `page_keys`.`page_key` ") + byKeys.orderBy;
    }
    static QString firstPageStatement(const QString& statement, const QString& prefix, const ByKeys& byKeys)
    {
        return statementAt(statement, prefix, byKeys, 0, firstPageRows);
    }
    QString statementAt(int first, int rows) const { return statementAt(statement, prefix, byKeys, first, rows); }

private:
    static constexpr int firstPageRows = 256;
    static constexpr int maxPageRows = 4096;
    static constexpr size_t keptPages = 4;
    static inline quint64 lists = 0;

    QSqlDatabase db;
    QSqlRecord columns;
    QString statement;
    QString keyed;
    QString keyColumn;
    QString prefix;
    ByKeys byKeys;
    QSqlRecord fields;
    int keyIndex = -1;
    // the key of the last row of the page read last
    QVariant lastKey;
    std::vector<Page> pages;
    quint64 clock = 0;
    int total = -1;
    int loadedUpTo = 0;
    int lastRows = firstPageRows;
};

QString whereOf(const QSqlTableModel* model)
{
    return model->filter().isEmpty() ? QString() : QStringLiteral(" WHERE ") + model->filter();
}

QString escapedTable(const QSqlTableModel* model)
{
    QString name = model->tableName();
    name.remove(QLatin1Char('`'));
    return model->database().driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

QString escapedField(const QSqlTableModel* model, const QString& column)
{
    return model->database().driver()->escapeIdentifier(column, QSqlDriver::FieldName);
}

} // namespace

XSqlTabelModel::XSqlTabelModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , pages(new ListPages(this))
{
    connect(pages, &ListPages::rowsRead, this, &XSqlTabelModel::rowsRead);
}

QString XSqlTabelModel::labelTableName() const
{
    QString name = tableName();
    name.remove(QLatin1Char('`'));
    return name + QStringLiteral("_label");
}

bool XSqlTabelModel::select()
{
    if (!inPages || !pages->readsInBackground()) {
        captionsRead = false;
        return inPages ? pages->select(selectStatement()) : QSqlTableModel::select();
    }
    // The captions come with the rows, from the list's own thread.
    const QString table = database().driver()->escapeIdentifier(labelTableName(), QSqlDriver::TableName);
    pages->readAside(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table), [this](const FirstPage& page) {
        captionsRead = true;
        captionTableUsable = page.ok && page.rows > 0;
        captions.clear();
        if (captionTableUsable)
            captions = QVariantList(page.values.begin(), page.values.begin() + page.fields.count());
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    });
    return pages->select(selectStatement());
}

void XSqlTabelModel::setPagesInKeyOrder(bool on)
{
    pages->setInKeyOrder(on);
}

bool XSqlTabelModel::pagesInKeyOrder() const
{
    return pages->inKeyOrder();
}

void XSqlTabelModel::setPagesByKeysFirst(bool on)
{
    pages->setKeysFirst(on);
}

void XSqlTabelModel::filterInBackground(const QString& filter)
{
    if (inPages)
        pages->filterInBackground(filter);
    else
        refilter(this, filter);
}

bool XSqlTabelModel::isReadingRows() const
{
    return pages->isReadingRows();
}

void XSqlTabelModel::fetchMore(const QModelIndex& parent)
{
    if (!inPages || !pages->fetchMore(parent))
        QSqlTableModel::fetchMore(parent);
}

XSqlTabelModel::FirstPage XSqlTabelModel::readFirstPage(const QSqlDatabase& db, const QString& statement)
{
    FirstPage page = readPage(db, PagedResult::firstPageStatement(statement));
    page.statement = statement;
    return page;
}

XSqlTabelModel::FirstPage XSqlTabelModel::readPage(
    const QSqlDatabase& db, const QString& pageStatement, const QVariantList& values)
{
    FirstPage page;
    page.statement = pageStatement;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool done;
    if (values.isEmpty()) {
        done = q.exec(pageStatement);
    } else {
        done = q.prepare(pageStatement);
        for (const QVariant& value : values)
            q.addBindValue(value);
        done = done && q.exec();
    }
    if (!done) {
        page.error = q.lastError();
        return page;
    }
    page.fields = q.record();
    const int columns = page.fields.count();
    // A statement whose session ended as it was sent may be told as done without a result: a page without
    // columns did not come.
    if (columns == 0) {
        page.error = q.lastError().isValid() ? q.lastError()
                                             : QSqlError(QStringLiteral("the list's page came without its columns"),
                                                 QString(), QSqlError::ConnectionError);
        return page;
    }
    const int size = q.size();
    if (size > 0)
        page.values.reserve(size_t(size) * columns);
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            page.values.push_back(q.value(c));
        ++page.rows;
    }
    // Rows cut short are no page either.
    if (q.lastError().isValid() || (size >= 0 && page.rows != size)) {
        page.error = q.lastError().isValid()
            ? q.lastError()
            : QSqlError(QStringLiteral("the list's page came cut short"), QString(), QSqlError::ConnectionError);
        page.values.clear();
        page.rows = 0;
        return page;
    }
    page.ok = true;
    return page;
}

namespace {

// How a model's statement is read in pages: in the order of its statement, else of its key.
struct PagePlan {
    QString paged;
    // Set when the list is in the order of a one-column key: pages after the first read on after its last key.
    QString keyColumn;
    QString prefix;
    PagedResult::ByKeys byKeys;
};

PagePlan planPages(const QSqlTableModel* model, const QString& statement, bool inKeyOrder, bool keysFirst)
{
    PagePlan plan;
    plan.paged = statement;
    // Pages of one list must come in one order.
    const QSqlIndex key = model->primaryKey();
    if (!statement.contains(QLatin1String(" ORDER BY "), Qt::CaseInsensitive) && !key.isEmpty()) {
        QStringList columns;
        for (int i = 0; i < key.count(); ++i)
            columns << escapedTable(model) + QLatin1Char('.') + escapedField(model, key.fieldName(i));
        plan.paged += QStringLiteral(" ORDER BY ") + columns.join(QLatin1Char(','));
        if (key.count() == 1)
            plan.keyColumn = escapedField(model, key.fieldName(0));
    }
    // Without semi-joins the server cannot turn the condition's IN subqueries into joins that come
    // before the table, and without materialization it does not read a subquery whole into a lookup
    // (300,000 line ids for the rows of every line) before the first row: it walks the table by its key
    // and tests each row with the subquery's own key, stopping after a page.
    if (inKeyOrder)
        plan.prefix = QStringLiteral("SET STATEMENT optimizer_switch='semijoin=off,materialization=off' FOR ");
    if (keysFirst && !inKeyOrder && key.count() == 1) {
        PagedResult::ByKeys& byKeys = plan.byKeys;
        byKeys.key = escapedTable(model) + QLatin1Char('.') + escapedField(model, key.fieldName(0));
        const qsizetype order = plan.paged.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
        byKeys.orderBy = order >= 0 ? plan.paged.mid(order + 1) : QStringLiteral("ORDER BY ") + byKeys.key;
        byKeys.keys = QStringLiteral("SELECT %1 AS `page_key` FROM %2%3 %4")
                          .arg(byKeys.key, escapedTable(model), whereOf(model), byKeys.orderBy);
        byKeys.rows = model->database().driver()->sqlStatement(
            QSqlDriver::SelectStatement, model->tableName(), model->record(), false);
        plan.keyColumn.clear();
    }
    return plan;
}

} // namespace

QString XSqlTabelModel::pagedStatement(
    const QSqlTableModel* model, const QString& statement, bool inKeyOrder, bool keysFirst)
{
    if (statement.isEmpty())
        return QString();
    const PagePlan plan = planPages(model, statement, inKeyOrder, keysFirst);
    return plan.byKeys.keys.isEmpty() ? plan.prefix + plan.paged : QString();
}

QString XSqlTabelModel::firstPageStatement(
    const QSqlTableModel* model, const QString& statement, bool inKeyOrder, bool keysFirst)
{
    if (statement.isEmpty())
        return QString();
    const PagePlan plan = planPages(model, statement, inKeyOrder, keysFirst);
    return PagedResult::firstPageStatement(plan.paged, plan.prefix, plan.byKeys);
}

bool XSqlTabelModel::selectInPages(
    QSqlTableModel* model, const QString& statement, bool inKeyOrder, bool keysFirst, FirstPage* first)
{
    if (statement.isEmpty())
        return false;
    const PagePlan plan = planPages(model, statement, inKeyOrder, keysFirst);
    model->revertAll();
    // A page read elsewhere serves only the list it was read for, read as it would be here. One that failed
    // there fails the list here, without a read here.
    const bool given = first
        && (first->statement == PagedResult::firstPageStatement(plan.paged, plan.prefix, plan.byKeys)
            || (plan.byKeys.keys.isEmpty() && first->statement == plan.prefix + plan.paged));
    // The columns the model knows: a list that fails keeps them, and so its select statement.
    QSqlRecord columns = model->record();
    if (columns.isEmpty())
        columns = model->database().record(model->tableName());
    auto* result = new PagedResult(model->database(), plan.paged, plan.keyColumn.isEmpty() ? QString() : statement,
        plan.keyColumn, plan.prefix, columns, plan.byKeys);
    const bool ok = result->start(given ? first : nullptr);
    // A failed start leaves an inactive query whose error the model reports.
    model->QSqlQueryModel::setQuery(QSqlQuery(result));
    return ok;
}

namespace {
PagedResult* pagesOf(const QSqlTableModel* model)
{
    return dynamic_cast<PagedResult*>(const_cast<QSqlResult*>(model->query().result()));
}

// The models whose callers need their rows at once, with how many such callers each.
QHash<const QAbstractItemModel*, int>& fetchingNow()
{
    static QHash<const QAbstractItemModel*, int> models;
    return models;
}

// How far a fetchMore reads on past the last row fetched: QSqlQueryModel's step.
constexpr int fetchStep = 255;
}

XSqlTabelModel::NextPage XSqlTabelModel::nextPage(const QSqlTableModel* model)
{
    NextPage next;
    const PagedResult* pages = pagesOf(model);
    if (!pages || !model->query().isActive())
        return next;
    next.list = pages->serial;
    next.first = pages->rowsRead();
    next.statement = pages->onwardStatement(qMax(model->rowCount() - 1, 0) + fetchStep, &next.rows);
    return next;
}

bool XSqlTabelModel::takePage(QSqlTableModel* model, const NextPage& next, FirstPage&& page)
{
    PagedResult* pages = pagesOf(model);
    if (!pages || pages->serial != next.list)
        return false;
    if (page.ok)
        pages->takeOnward(next.first, next.rows, std::move(page));
    else
        pages->failOnward(page.error);
    return true;
}

void XSqlTabelModel::readDroppedPagesWith(QSqlTableModel* model, const DroppedPageRoad& road)
{
    if (PagedResult* pages = pagesOf(model))
        pages->elsewhere = road;
}

bool XSqlTabelModel::takeDroppedPage(QSqlTableModel* model, quint64 list, int first, FirstPage&& page)
{
    PagedResult* pages = pagesOf(model);
    return pages && pages->serial == list && pages->takeAside(first, std::move(page));
}

namespace {
QHash<const QAbstractItemModel*, int>& shownNow()
{
    static QHash<const QAbstractItemModel*, int> models;
    return models;
}
}

XSqlTabelModel::ShownOnly::ShownOnly(const QAbstractItemModel* model)
    : model(model)
{
    ++shownNow()[model];
}

XSqlTabelModel::ShownOnly::~ShownOnly()
{
    auto& models = shownNow();
    if (--models[model] <= 0)
        models.remove(model);
}

bool XSqlTabelModel::onlyShown(const QAbstractItemModel* model)
{
    return shownNow().contains(model);
}

int XSqlTabelModel::fetchAll(QAbstractItemModel* model, int upTo)
{
    const FetchNow now(model);
    // A fetch that brings no row ends the walk: a list whose page failed says it has more and never brings it.
    for (int before = -1; (upTo < 0 || model->rowCount() <= upTo) && model->canFetchMore(QModelIndex());) {
        before = model->rowCount();
        model->fetchMore(QModelIndex());
        if (model->rowCount() <= before)
            break;
    }
    return model->rowCount();
}

XSqlTabelModel::FetchNow::FetchNow(const QAbstractItemModel* model)
    : model(model)
{
    ++fetchingNow()[model];
}

XSqlTabelModel::FetchNow::~FetchNow()
{
    auto& models = fetchingNow();
    if (--models[model] <= 0)
        models.remove(model);
}

bool XSqlTabelModel::fetchesNow(const QAbstractItemModel* model)
{
    return fetchingNow().contains(model);
}

bool XSqlTabelModel::refilter(QSqlTableModel* model, const QString& filter)
{
    const bool holdsRows = model->query().isActive();
    model->setFilter(filter);
    return holdsRows ? model->query().isActive() : model->select();
}

qint64 XSqlTabelModel::matchingRows(const QSqlTableModel* model)
{
    QSqlQuery q(model->database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(escapedTable(model), whereOf(model))) || !q.next()) {
        qWarning("rows not counted: %s", qPrintable(q.lastError().text()));
        return 0;
    }
    return q.value(0).toLongLong();
}

double XSqlTabelModel::sum(const QSqlTableModel* model, const QString& column)
{
    QSqlQuery q(model->database());
    if (!q.exec(QStringLiteral("SELECT SUM(%1) FROM %2%3")
                    .arg(escapedField(model, column), escapedTable(model), whereOf(model)))
        || !q.next()) {
        qWarning("column %s not summed: %s", qPrintable(column), qPrintable(q.lastError().text()));
        return 0;
    }
    return q.value(0).toDouble();
}

QList<qint64> XSqlTabelModel::ids(const QSqlTableModel* model, const QString& column)
{
    QList<qint64> values;
    QSqlQuery q(model->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2%3")
                    .arg(escapedField(model, column), escapedTable(model), whereOf(model)))) {
        qWarning("column %s not listed: %s", qPrintable(column), qPrintable(q.lastError().text()));
        return values;
    }
    while (q.next())
        values << q.value(0).toLongLong();
    return values;
}

void XSqlTabelModel::readCaptions() const
{
    captionsRead = true;
    captions.clear();
    captionTableUsable = false;
    const QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString table = db.driver()->escapeIdentifier(labelTableName(), QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table)) || !query.next())
        return;
    captionTableUsable = true;
    // The record is made anew at each call: asked once.
    const int columns = query.record().count();
    for (int i = 0; i < columns; ++i)
        captions << query.value(i);
}

QVariant XSqlTabelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QSqlTableModel::headerData(section, orientation, role);
    if (!captionsRead)
        readCaptions();
    if (!captionTableUsable)
        return QSqlTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= captions.size())
        return QVariant();
    const QVariant caption = captions.at(section);
    return caption.isNull() ? QVariant(QString()) : caption;
}

int XSqlTabelModel::captionLimit(int section) const
{
    QSqlDatabase db = database();
    if (section < 0 || db.driverName() != QLatin1String("QMYSQL"))
        return 0;
    QSqlQuery query(db);
    const QString table = db.driver()->escapeIdentifier(labelTableName(), QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table)))
        return 0;
    const QString column = query.record().fieldName(section);
    if (column.isEmpty())
        return 0;
    query.prepare(QStringLiteral("SELECT `CHARACTER_MAXIMUM_LENGTH` FROM `information_schema`.`COLUMNS` WHERE "
                                 "`TABLE_SCHEMA` = DATABASE() AND `TABLE_NAME` = ? AND `COLUMN_NAME` = ?"));
    query.addBindValue(labelTableName());
    query.addBindValue(column);
    if (!query.exec() || !query.next())
        return 0;
    const qlonglong limit = query.value(0).toLongLong();
    return limit > 0 && limit < 65536 ? int(limit) : 0;
}

bool XSqlTabelModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0)
        return false;
    if (role != Qt::EditRole) {
        emit headerDataChanged(orientation, section, section);
        return true;
    }

    // Both identifiers come from the schema: the table from the model, the column from the caption
    // table's own record. The caption itself is always a bound value.
    QSqlDatabase db = database();
    QSqlQuery query(db);
    const QString table = db.driver()->escapeIdentifier(labelTableName(), QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table))) {
        qWarning("caption table %s unreadable: %s", qPrintable(labelTableName()), qPrintable(query.lastError().text()));
        return false;
    }
    const QString column = query.record().fieldName(section);
    if (column.isEmpty())
        return false;
    const int limit = captionLimit(section);
    if (limit > 0 && value.toString().size() > limit)
        return false;
    query.finish();
    QString why;
    if (!SqlTransaction::exec(query,
            QStringLiteral("UPDATE %1 SET %2 = ?")
                .arg(table, db.driver()->escapeIdentifier(column, QSqlDriver::FieldName)),
            { value.toString() }, &why)) {
        qWarning("caption %s.%s not written: %s", qPrintable(labelTableName()), qPrintable(column), qPrintable(why));
        setLastError(QSqlError(why, QString(), QSqlError::StatementError));
        return false;
    }
    captionsRead = false;
    emit headerDataChanged(orientation, section, section);
    return true;
}
