#pragma once

#include <QDate>
#include <QList>
#include <QTableView>

class QAction;
class SaleModel;

// The sales of one day or of a search, read-only: a sale changes only in its editor. Adds, edits and
// deletes sales (each command tests the sales privilege when it runs), tells which sale was clicked
// and asks the window to print.
class SaleView : public QTableView {
    Q_OBJECT
public:
    explicit SaleView(QWidget* parent = nullptr);

    SaleModel* sales() const { return m_model; }
    // The ids of the selected rows, in the order the selection gives.
    QList<int> selectedIds() const;
    // Reselects keeping the scroll position.
    void refresh();

signals:
    void saleSelected(int id);
    void needPrint();
    void refreshed();

public slots:
    void add();
    void edit();
    void del();
    void filterByDate(const QDate& date);
    void filterByKeyword(const QDate& from, const QDate& to, const QString& keyword);
    void sendSaleSelected();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SaleModel* m_model;
    QAction* editAction;
    QAction* delAction;
    QAction* printAction;
};
