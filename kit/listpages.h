#pragma once

#include <QModelIndex>
#include <QObject>
#include <QString>

#include "xsqltabelmodel.h"

#include <functional>

class PageReader;
class QAbstractItemView;
class QSqlTableModel;

// How a list reads its rows in pages (XSqlTabelModel::selectInPages): the one road of every list model that
// pages, in any order (a fixed order, key order, keys first). It owns the list's page reader (a thread and
// connection of its own, made when first needed) and decides what is read on the window's thread and what there:
// - a filter set with filterInBackground (or filterElsewhere) reads its first page there; the rows shown stay
//   until the new ones come (rowsRead). A select or another filter meanwhile drops them;
// - the later pages a view's fetchMore asks for are read there, for every list whose model's fetchMore asks
//   here first (XSqlTabelModel does; another model calls fetchMoreElsewhere);
// - a page the list dropped (it keeps its last few pages) is read again there while a view only shows it
//   (XSqlTabelModel::ShownOnly, held for every item view of the program while its viewport paints a list read
//   in pages), its rows empty until it comes.
// What is read here and now: a plain select() (a caller that wants the rows at once), and every page while a
// caller holds XSqlTabelModel::FetchNow (an export, a print, finding a row by its id).
// A page that fails or comes cut short there is a failed page: the list keeps its columns, shows the rows it
// has and the error, and whatever reads on stops (canFetchMore false).
class ListPages : public QObject {
    Q_OBJECT
public:
    // Belongs to the model.
    explicit ListPages(QSqlTableModel* model);
    ~ListPages() override;

    // As XSqlTabelModel::selectInPages's inKeyOrder and keysFirst.
    void setInKeyOrder(bool on) { keyOrder = on; }
    bool inKeyOrder() const { return keyOrder; }
    void setKeysFirst(bool on) { keysFirst = on; }

    // The model's select, statement being its select statement.
    bool select(const QString& statement);
    // Makes the text the model's filter, its first page read on the reader's thread.
    void filterInBackground(const QString& filter);
    // Reads the model's rows again under its filter, the first page on the reader's thread.
    void selectInBackground();
    // Whether the select under way reads its first page elsewhere (filterInBackground, selectInBackground).
    bool readsInBackground() const { return background; }
    // Whether rows asked for by filterInBackground, a later page, or a statement read aside (totals, a range
    // the list's next search needs) have not come yet.
    bool isReadingRows() const;
    // The model's fetchMore: true when the page is asked for on the reader's thread (the rows come with
    // rowsRead), false when the model fetches here as it would without pages.
    bool fetchMore(const QModelIndex& parent);
    // Reads a statement of a few rows over the list's rows (its totals) on the reader's thread; done gets its
    // rows on this object's thread, failed or not, in the order they were asked for.
    void readAside(const QString& statement, const std::function<void(const XSqlTabelModel::FirstPage&)>& done);
    // Runs show, which only shows the view's rows (paints them, or measures them to fit its columns), holding
    // XSqlTabelModel::ShownOnly for the list the view shows: a row whose page was dropped shows empty until it
    // comes from the list's own thread. Every item view's paint runs so.
    static void whileShown(const QAbstractItemView* view, const std::function<void()>& show);
    // The list a view shows: its model, or the model behind its proxies.
    static const QAbstractItemModel* listOf(const QAbstractItemView* view);
    // The list pages of that model; null for a model that reads no pages through them.
    static ListPages* of(const QObject* model);
    // The list pages of a list model read through ListPages::select, made here when it has none yet.
    static ListPages* forModel(QSqlTableModel* model);
    // filterInBackground for such a model: its rows come from the list's own thread, on its first filter too. A
    // model not read in pages reads its rows here and now.
    static void filterElsewhere(QSqlTableModel* model, const QString& filter);
    // Runs done (in context's thread, unless context goes first) once the model's rows asked for have come: at
    // once when none are on their way.
    static void whenRead(QSqlTableModel* model, QObject* context, const std::function<void()>& done);
    // The fetchMore of a list model read through ListPages::select: true when the page is asked for elsewhere.
    static bool fetchMoreElsewhere(QSqlTableModel* model, const QModelIndex& parent);
    // Whether the model's list pages have rows or a page still to come.
    static bool readingRows(const QObject* model);
    // The select of a list model read in pages: through the model's list pages, made on the first select, with
    // inKeyOrder and keysFirst as XSqlTabelModel::selectInPages says.
    static bool select(QSqlTableModel* model, const QString& statement, bool inKeyOrder = false, bool keysFirst = false);

signals:
    // The rows of a filter set by filterInBackground, or of a later page, are in the list.
    void rowsRead();

private:
    PageReader* reader();
    // Gives the list just read its road for the pages it drops.
    void readDroppedPagesElsewhere();

    QSqlTableModel* model;
    PageReader* own = nullptr;
    bool background = false;
    bool keyOrder = false;
    bool keysFirst = false;
    // Statements read aside (readAside) whose rows have not come yet.
    int asidesOnTheirWay = 0;
    // A dropped page is being read again: the view asks again once it came.
    bool asideUnderWay = false;
};
