#pragma once

#include "xtableview.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QSqlTableModel;

// What the payment and delivery lists share: filters by one day and by keyword and period on their
// date column, a menu to hide a column and show the hidden ones again, and the ids of the rows
// selected whole. Typed keywords enter the filter as quoted literals whose wildcards match themselves.
class RecordListView : public XTableView {
    Q_OBJECT
public:
    QSqlTableModel* tableModel() const { return m_model; }
    // The ids (column 0) of the rows selected whole, in the order of the selection.
    QList<int> selectedIds() const;

    // The condition of the keyword (any of the keyword columns contains it) and the period (both days
    // included); a keyword of blanks only leaves the period alone. Every blank is removed from the
    // caller's keyword, as the panels expect.
    QString keywordFilter(QString& keyword, const QDate& from, const QDate& to) const;
    QString dayFilter(const QDate& day) const;

public slots:
    // Sets the condition, reads the list again and announces it with filterDone().
    void doFilter(const QString& filter);
    void filterByDate(const QDate& day);
    // A keyword search may test every row of a long period: the list's first page, and the totals beside it,
    // are read on the list's own thread (ListPages), and the rows shown stay until the new ones come.
    void filterByKeywords(QString& keyword, const QDate& from, const QDate& to);
    // Whether the rows of the last search have not come yet.
    bool isReadingRows() const;
    void hideCol();
    void showCol();

protected:
    RecordListView(
        QSqlTableModel* model, const QString& dateColumn, const QStringList& keywordColumns, QWidget* parent);
    // Called before the list is read again: runs next once what the list holds may go, or never, which keeps the
    // list as it is.
    virtual void settlePendingEdits(const std::function<void()>& next) { next(); }
    void hideKeyColumns();

    QSqlTableModel* m_model;
    QAction* hideAction;
    QAction* showAction;

private:
    // Reads the list under the condition: on the list's own thread when it has one.
    void applyFilter(const QString& filter, bool inBackground);

    QString m_dateColumn;
    QStringList m_keywordColumns;
};
