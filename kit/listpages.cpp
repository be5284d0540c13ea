#include "listpages.h"

#include "pagereader.h"
#include "xsqltabelmodel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QEvent>
#include <QSqlTableModel>

#include <memory>

namespace {

// Every item view that shows a list read in pages paints it only: while its viewport paints, a row whose page
// the list dropped is asked for on the list's own road and shows empty until it comes (XSqlTabelModel::ShownOnly),
// instead of being read again on the window's thread. Watched for the whole program from its start, so that
// no view (a plain QTableView of a form, a view class of a module, one behind a proxy) has to remember it.
class PaintsShownOnly : public QObject {
public:
    // Owned by the application, so that it goes with it.
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || event == delivering)
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        if (!view || view->viewport() != watched || !ListPages::of(ListPages::listOf(view)))
            return false;
        // An event filter cannot wrap the paint that follows it: the paint is delivered here, under ShownOnly,
        // and not again.
        ListPages::whileShown(view, [&] {
            QEvent* const outer = delivering;
            delivering = event;
            QCoreApplication::sendEvent(watched, event);
            delivering = outer;
        });
        return true;
    }

private:
    // The paint being delivered under ShownOnly, which passes this filter again.
    QEvent* delivering = nullptr;
};

void watchPaints()
{
    QCoreApplication::instance()->installEventFilter(new PaintsShownOnly(QCoreApplication::instance()));
}

}

Q_COREAPP_STARTUP_FUNCTION(watchPaints)

ListPages::ListPages(QSqlTableModel* model)
    : QObject(model)
    , model(model)
{
}

ListPages::~ListPages() = default;

PageReader* ListPages::reader()
{
    if (!own)
        own = new PageReader(this);
    return own;
}

bool ListPages::select(const QString& statement)
{
    const bool byKeyOrder = keyOrder;
    const bool byKeys = keysFirst;
    const QString first
        = background ? XSqlTabelModel::firstPageStatement(model, statement, byKeyOrder, byKeys) : QString();
    if (!first.isEmpty()) {
        reader()->readPage(first, [this, statement, byKeyOrder, byKeys](XSqlTabelModel::FirstPage& page) {
            // A page that failed there fails the list here, without a read on the window's thread.
            XSqlTabelModel::selectInPages(model, statement, byKeyOrder, byKeys, &page);
            readDroppedPagesElsewhere();
            emit rowsRead();
        });
        return true;
    }
    // Read here and now: a page still coming for an earlier filter is dropped.
    if (own)
        own->forget();
    asideUnderWay = false;
    const bool ok = XSqlTabelModel::selectInPages(model, statement, keyOrder, keysFirst);
    readDroppedPagesElsewhere();
    return ok;
}

void ListPages::filterInBackground(const QString& filter)
{
    background = true;
    XSqlTabelModel::refilter(model, filter);
    background = false;
}

void ListPages::selectInBackground()
{
    background = true;
    model->select();
    background = false;
}

bool ListPages::isReadingRows() const
{
    return asidesOnTheirWay > 0 || (own && own->isReading());
}

bool ListPages::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || XSqlTabelModel::fetchesNow(model))
        return false;
    const XSqlTabelModel::NextPage next = XSqlTabelModel::nextPage(model);
    if (next.statement.isEmpty())
        return false;
    // The view asks again once the rows on their way are in.
    if (own && own->isReading())
        return true;
    reader()->readPage(next.statement, [this, next](XSqlTabelModel::FirstPage& page) {
        if (!XSqlTabelModel::takePage(model, next, std::move(page)))
            return;
        // The rows are at hand now; after a page that failed, the fetch brings none and the list ends there.
        model->QSqlTableModel::fetchMore(QModelIndex());
        emit rowsRead();
    });
    return true;
}

void ListPages::readAside(const QString& statement, const std::function<void(const XSqlTabelModel::FirstPage&)>& done)
{
    ++asidesOnTheirWay;
    reader()->readAside(statement, [this, done](const XSqlTabelModel::FirstPage& page) {
        --asidesOnTheirWay;
        done(page);
    });
}

const QAbstractItemModel* ListPages::listOf(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
        model = proxy->sourceModel();
    return model;
}

void ListPages::whileShown(const QAbstractItemView* view, const std::function<void()>& show)
{
    const XSqlTabelModel::ShownOnly shown(listOf(view));
    show();
}

ListPages* ListPages::of(const QObject* model)
{
    return model ? model->findChild<ListPages*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ListPages* ListPages::forModel(QSqlTableModel* model)
{
    ListPages* pages = of(model);
    return pages ? pages : new ListPages(model);
}

void ListPages::filterElsewhere(QSqlTableModel* model, const QString& filter)
{
    forModel(model)->filterInBackground(filter);
}

void ListPages::whenRead(QSqlTableModel* model, QObject* context, const std::function<void()>& done)
{
    ListPages* pages = forModel(model);
    if (!pages->own || !pages->own->isReading()) {
        done();
        return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(pages, &ListPages::rowsRead, context, [pages, once, done] {
        // A later page may come first: the rows asked for are in once no page is on its way.
        if (pages->own && pages->own->isReading())
            return;
        disconnect(*once);
        done();
    });
}

bool ListPages::fetchMoreElsewhere(QSqlTableModel* model, const QModelIndex& parent)
{
    ListPages* pages = of(model);
    return pages && pages->fetchMore(parent);
}

bool ListPages::readingRows(const QObject* model)
{
    const ListPages* pages = of(model);
    return pages && pages->isReadingRows();
}

bool ListPages::select(QSqlTableModel* model, const QString& statement, bool inKeyOrder, bool keysFirst)
{
    ListPages* pages = of(model);
    if (!pages)
        pages = new ListPages(model);
    pages->setInKeyOrder(inKeyOrder);
    pages->setKeysFirst(keysFirst);
    return pages->select(statement);
}

void ListPages::readDroppedPagesElsewhere()
{
    XSqlTabelModel::readDroppedPagesWith(model, [this](quint64 list, int first, int rows, const QString& statement) {
        Q_UNUSED(rows);
        if (!XSqlTabelModel::onlyShown(model) || XSqlTabelModel::fetchesNow(model))
            return false;
        if (asideUnderWay)
            return true;
        asideUnderWay = true;
        reader()->readAside(statement, [this, list, first](XSqlTabelModel::FirstPage& page) {
            asideUnderWay = false;
            // The view paints the rows again, and asks for any still missing.
            if (XSqlTabelModel::takeDroppedPage(model, list, first, std::move(page)) && model->rowCount() > 0)
                emit model->dataChanged(
                    model->index(0, 0), model->index(model->rowCount() - 1, qMax(0, model->columnCount() - 1)));
        });
        return true;
    });
}
