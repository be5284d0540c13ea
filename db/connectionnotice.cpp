#include "connectionnotice.h"

#include "connectionwatch.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QWidget>

ConnectionNotice::ConnectionNotice(ConnectionWatch* watch, QWidget* window)
    : QObject(window)
    , m_window(window)
{
    connect(watch, &ConnectionWatch::connectionAlive, this, &ConnectionNotice::rememberHiddenColumns);
    connect(watch, &ConnectionWatch::connectionLost, this, &ConnectionNotice::show);
    connect(watch, &ConnectionWatch::connectionRestored, this, [this](const QString& text) {
        refreshLists();
        show(text);
    });
}

void ConnectionNotice::show(const QString& text)
{
    // Shown over whatever the user works in: a child of an open modal window stays above it and
    // takes input, where one of the main window would lie below it, unreachable.
    QWidget* over = QApplication::activeModalWidget();
    if (!over || over == m_dialog)
        over = m_window;
    if (m_dialog && m_dialog->parentWidget() != over) {
        m_dialog->hide();
        m_dialog->setParent(over, m_dialog->windowFlags());
    }
    if (!m_dialog) {
        m_dialog = new XInfoDlg(over);
        m_dialog->setObjectName(QStringLiteral("connectionNotice"));
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The user may go on working: the program itself restores the connection.
        m_dialog->setModal(false);
    }
    m_dialog->setWindowTitle(tr("数据库连接"));
    m_dialog->setText(text);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

namespace {
// A select that failed while the server was away left the model without its table's columns (the
// toolkit reads them again after a failed select, from a server that did not answer), so it had no
// statement any more. They are read again, and what the list had set (its filter, captions and the
// order its view shows) is put back.
void restoreColumns(QSqlTableModel* model)
{
    const QString table = model->tableName();
    if (table.isEmpty() || !model->record().isEmpty())
        return;
    const int columns = model->database().record(table).count();
    if (columns == 0)
        return;
    const QString filter = model->filter();
    // Only the captions the list set: with no columns the model answers a column's number.
    QList<QVariant> captions;
    for (int i = 0; i < columns; ++i)
        captions << model->headerData(i, Qt::Horizontal, Qt::EditRole);
    model->setTable(table);
    model->setFilter(filter);
    for (int i = 0; i < columns; ++i)
        if (captions.at(i).isValid() && captions.at(i) != model->headerData(i, Qt::Horizontal, Qt::DisplayRole))
            model->setHeaderData(i, Qt::Horizontal, captions.at(i));
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QTableView* view : top->findChildren<QTableView*>())
            if (view->model() == model && view->horizontalHeader()->isSortIndicatorShown())
                model->setSort(
                    view->horizontalHeader()->sortIndicatorSection(), view->horizontalHeader()->sortIndicatorOrder());
}
}

void ConnectionNotice::rememberHiddenColumns()
{
    m_hidden.clear();
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QTableView* view : top->findChildren<QTableView*>()) {
            if (!qobject_cast<QSqlTableModel*>(view->model()))
                continue;
            HiddenColumns columns { view->horizontalHeader(), view->horizontalHeader()->count(), {} };
            for (int i = 0; i < columns.count; ++i)
                if (columns.header->isSectionHidden(i))
                    columns.hidden << i;
            if (!columns.hidden.isEmpty())
                m_hidden << columns;
        }
}

void ConnectionNotice::refreshLists()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QSqlTableModel* model : top->findChildren<QSqlTableModel*>()) {
            // A list that never read its rows (the lines while no order is chosen) stays empty.
            if (model->query().lastQuery().isEmpty())
                continue;
            restoreColumns(model);
            model->select();
        }
    for (const HiddenColumns& columns : std::as_const(m_hidden))
        if (columns.header && columns.header->count() == columns.count)
            for (int section : columns.hidden)
                columns.header->setSectionHidden(section, true);
}
