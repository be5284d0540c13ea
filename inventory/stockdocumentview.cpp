#include "stockdocumentview.h"

#include "listpages.h"
#include "moneydelegate.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockdocumentform.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QDate>
#include <QMessageBox>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlTableModel>

namespace {
// Why a document could not be read or removed: deleted by another workstation, unless a statement failed.
QString whyNot()
{
    return RecordSql::failureText(StockDocumentView::tr("这张单据已被其他用户删除。"));
}
}

StockDocumentView::StockDocumentView(QWidget* parent)
    : QTableView(parent)
{
}

void StockDocumentView::setDocuments(QSqlTableModel* documents, StockDocumentForm* editor, const Kind& kind)
{
    list = documents;
    newForm = editor;
    k = kind;
    // No rows until the panel's day filter: a busy firm has years of documents.
    setModel(list);
    MoneyDelegate::install(this);
    setColumnHidden(0, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    newForm->move(newForm->pos());
    connect(newForm, &StockDocumentForm::saved, this, &StockDocumentView::followChange);
}

void StockDocumentView::refresh()
{
    reread([this] { ListPages::forModel(list)->selectInBackground(); });
}

void StockDocumentView::reread(const std::function<void()>& read)
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    // Years of documents are read on the list's own thread; the list is where it was once they came.
    read();
    ListPages::whenRead(list, this, [this, x, y] {
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
    });
}

void StockDocumentView::followChange()
{
    refresh();
    emit stockChanged();
}

void StockDocumentView::doFilter(const QString& filter)
{
    reread([this, &filter] { ListPages::filterElsewhere(list, filter); });
}

void StockDocumentView::filterByDate(const QDate& date)
{
    doFilter(SqlFilter::equals(k.dateColumn, date.toString(QStringLiteral("yyyy-MM-dd"))));
}

int StockDocumentView::currentId() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? list->index(current.row(), 0).data().toInt() : -1;
}

void StockDocumentView::sayNotRead()
{
    XInfoDlg::information(this, tr("提示"), whyNot());
}

void StockDocumentView::add()
{
    if (!InventoryPrivilege::check(this, k.write))
        return;
    startNew();
    newForm->show();
}

void StockDocumentView::edit()
{
    const int id = currentId();
    if (id < 0 || !InventoryPrivilege::check(this, k.change))
        return;
    editStored(id);
    followChange();
}

void StockDocumentView::del()
{
    const int id = currentId();
    if (id < 0) {
        QMessageBox::information(this, tr("提示"), tr("请选择行"));
        return;
    }
    if (!InventoryPrivilege::check(this, k.change))
        return;
    const QString code = list->index(currentIndex().row(), list->fieldIndex(QStringLiteral("code"))).data().toString();
    XQuestionDlg question(k.removeQuestion.arg(code), this);
    if (!question.ask())
        return;
    const StockDocuments::RemoveResult result = removeDocument(id);
    if (result == StockDocuments::Removed) {
        followChange();
        return;
    }
    if (result == StockDocuments::MadeElsewhere && !k.madeElsewhere.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), k.madeElsewhere);
        return;
    }
    // Why: a restore, the document held or deleted by another workstation, the server out of reach.
    XInfoDlg::information(this, tr("提示"), k.removeFailed + QLatin1Char('\n') + whyNot());
}
