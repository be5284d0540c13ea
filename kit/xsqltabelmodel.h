#pragma once

#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QVariant>

#include <functional>
#include <vector>

class ListPages;

// A table model whose column captions live in the database, in a companion table named after
// the table with "_label" appended: its first row holds one caption per column. A caption renamed
// on one workstation shows on every other.
//
// Counts, sums and id lists of the rows under the filter come from SQL (matchingRows, sum, ids),
// never from walking the rows; selectInPages lets a list read its rows a page at a time.
class XSqlTabelModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit XSqlTabelModel(QObject* parent = nullptr);

    // Captions are read from the caption table once per select() and after each rename, so a
    // caption renamed elsewhere shows at the next refresh; the field name stands in while that
    // table is missing or empty.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The edit role writes the caption into every row of the caption table; other roles only
    // announce a change.
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

    // Selects the rows again and reads the captions again at the next header request. A list read in pages
    // whose filter was set by filterInBackground reads its first page on a thread of its own.
    bool select() override;
    // A list that is only read (never edited through the model) reads its rows in pages, as
    // selectInPages says.
    void setReadInPages(bool on) { inPages = on; }
    // For a list read in pages whose condition keeps nearly every row of its table (the statistics
    // chain left unfiltered), as selectInPages's inKeyOrder says.
    void setPagesInKeyOrder(bool on);
    bool pagesInKeyOrder() const;
    // For a list read in pages whose condition keeps a part of its table through subqueries, as
    // selectInPages's keysFirst says.
    void setPagesByKeysFirst(bool on);
    // The list's pages (ListPages): how it reads them, and where.
    ListPages* listPages() const { return pages; }

    // Makes the text the filter of a list read in pages, its first page read on a thread of its own: the rows
    // shown stay until the new ones come, then the list shows those (rowsRead). A select or another filter
    // meanwhile drops them. A list not read in pages, or read keys first, reads them here and now.
    void filterInBackground(const QString& filter);
    // Whether rows asked for by filterInBackground have not come yet.
    bool isReadingRows() const;
    // A list read in pages reads its later pages as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // The caption table's name: the table name without backquotes, with "_label" appended.
    QString labelTableName() const;
    // The most characters the caption table holds for the section's caption; 0 when it sets no limit or the
    // limit cannot be read. A longer caption is refused by setHeaderData.
    int captionLimit(int section) const;

    // Selects the model's rows a page at a time as the view scrolls to them, so a long list shows
    // its first screen at once and holds only the pages looked at last; rowCount() is then the
    // number of rows fetched so far. statement is the model's select statement. For list models
    // that do not edit through the model: pending edits are dropped.
    // inKeyOrder: the server finds each page by walking the table in key order, testing each row
    // against the condition through the keys of the condition's subqueries. Right for a condition that
    // keeps nearly every row: otherwise the server joins the subqueries' rows with the table and
    // sorts every row the condition keeps before it can hand over the first page (seconds for
    // millions of rows), while the walk stops after a page. Wrong for a condition that keeps few
    // rows, where the walk would read the whole table.
    // keysFirst: each page is read as the keys of its rows, found on the keys of the table and of the
    // condition's subqueries and sorted alone, then those rows by their keys. Right for a condition
    // that keeps a part of a large table through subqueries (a month of the statistics chain), where the
    // server would otherwise gather and sort every whole row kept before the first page.
    // first: the first page, read beforehand (readFirstPage) on another connection, for a list in a fixed order
    // read neither in key order nor keys first, its rows taken over; a page read for another statement is not used.
    struct FirstPage;
    static bool selectInPages(QSqlTableModel* model, const QString& statement, bool inKeyOrder = false,
        bool keysFirst = false, FirstPage* first = nullptr);
    // The first page of a list in a fixed order (its statement ends in ORDER BY), as selectInPages reads it:
    // read wherever the statement may take long, on a connection of another thread, and handed to
    // selectInPages on the model's own.
    struct FirstPage {
        QString statement;
        bool ok = false;
        QSqlError error;
        QSqlRecord fields;
        int rows = 0;
        // The rows' values, row after row.
        std::vector<QVariant> values;
    };
    static FirstPage readFirstPage(const QSqlDatabase& db, const QString& statement);
    // The statement whose first page readFirstPage reads for selectInPages of the model with the same
    // arguments; empty for a list read keys first, whose first page is firstPageStatement's.
    static QString pagedStatement(
        const QSqlTableModel* model, const QString& statement, bool inKeyOrder = false, bool keysFirst = false);
    // The whole statement of the first page selectInPages of the model reads with the same arguments, for every
    // list (keys first too): read by readPage on any connection, it is a first page selectInPages takes.
    static QString firstPageStatement(
        const QSqlTableModel* model, const QString& statement, bool inKeyOrder = false, bool keysFirst = false);
    // The rows of one page's whole statement (a NextPage's), as readFirstPage reads them; values are bound to its
    // ? placeholders in order.
    static FirstPage readPage(
        const QSqlDatabase& db, const QString& pageStatement, const QVariantList& values = QVariantList());

    // The page a fetchMore of a model read in pages reads next, to be read on another connection and handed
    // back with takePage: its statement, the row it starts at, and which list of the model it is for. The
    // statement is empty when the rows a fetchMore asks for are at hand, or when the model is not read in pages.
    struct NextPage {
        QString statement;
        int first = 0;
        int rows = 0;
        quint64 list = 0;
    };
    static NextPage nextPage(const QSqlTableModel* model);
    // Gives the model's pages the rows read for next; false when the model lists other rows since (another
    // filter or select), so that the page is dropped. A page still to come when the rows were read here
    // meanwhile is dropped too, and true returned: the rows are there. A page that failed ends the list
    // there, so that a fetchMore after it brings nothing and says so (canFetchMore false).
    static bool takePage(QSqlTableModel* model, const NextPage& next, FirstPage&& page);

    // Where the rows of a page the model dropped are read again while the list is only shown (ShownOnly): given
    // the list's serial, the page's first row, its rows and its whole statement, true when the road reads it
    // elsewhere (and hands it back with takeDroppedPage); the row is then empty until it comes. Else, and
    // for every other caller, it is read here.
    using DroppedPageRoad = std::function<bool(quint64 list, int first, int rows, const QString& statement)>;
    static void readDroppedPagesWith(QSqlTableModel* model, const DroppedPageRoad& road);
    // Gives the model a page its road read; false when it is not for the list the model shows now, failed,
    // or is at hand already.
    static bool takeDroppedPage(QSqlTableModel* model, quint64 list, int first, FirstPage&& page);
    // Held while a view paints a list: a row whose page was dropped is asked for on the list's road and
    // shown empty until it comes, instead of being read on the window's thread.
    class ShownOnly {
    public:
        explicit ShownOnly(const QAbstractItemModel* model);
        ~ShownOnly();
        ShownOnly(const ShownOnly&) = delete;
        ShownOnly& operator=(const ShownOnly&) = delete;

    private:
        const QAbstractItemModel* model;
    };
    static bool onlyShown(const QAbstractItemModel* model);

    // Fetches the model's rows here and now (holding FetchNow), every row or up to the row upTo (-1: every
    // row), and returns how many the model has. The one loop over a list's fetches: it stops at a fetch that
    // brings nothing, as a list whose page failed does, so that no caller walks a list for ever.
    static int fetchAll(QAbstractItemModel* model, int upTo = -1);

    // Held by a caller that needs the rows of a model at once (an export, a print, finding a row by its id):
    // while one lives, a list whose later pages otherwise come from another thread reads them here and now.
    class FetchNow {
    public:
        explicit FetchNow(const QAbstractItemModel* model);
        ~FetchNow();
        FetchNow(const FetchNow&) = delete;
        FetchNow& operator=(const FetchNow&) = delete;

    private:
        const QAbstractItemModel* model;
    };
    static bool fetchesNow(const QAbstractItemModel* model);
    // Makes the text the model's filter and reads its rows under it once: a model that holds rows reads
    // them again by itself when its filter changes, so a select after that would read them twice.
    static bool refilter(QSqlTableModel* model, const QString& filter);
    // The number of rows the model's table holds under its filter.
    static qint64 matchingRows(const QSqlTableModel* model);
    // The sum of a column (a name from code) over the rows under the model's filter.
    static double sum(const QSqlTableModel* model, const QString& column);
    // The values of a column (a name from code), normally the ids, of the rows under the filter.
    static QList<qint64> ids(const QSqlTableModel* model, const QString& column = QStringLiteral("id"));

signals:
    // The rows of a filter set by filterInBackground are in the list.
    void rowsRead();

private:
    void readCaptions() const;

    ListPages* pages;

    bool inPages = false;
    mutable bool captionsRead = false;
    mutable bool captionTableUsable = false;
    mutable QVariantList captions;
};
