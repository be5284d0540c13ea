#pragma once

#include <QPointer>
#include <QTableView>

class StockInForm;
class StockInModel;

// The stock-in documents of one day. Read-only: a document changes only in its editor; deleting
// one asks first and takes what its lines brought back out of stock.
class StockInView : public QTableView {
    Q_OBJECT
public:
    explicit StockInView(QWidget* parent = nullptr);

    StockInModel* documents() const { return model; }
    StockInForm* editor() const { return form; }

signals:
    void refreshed();

public slots:
    void refresh();
    void doFilter(const QString& filter);
    void filterByDate(const QDate& date);
    void add();
    void edit();
    void del();

private:
    int currentId() const;

    StockInModel* model;
    StockInForm* form;
};
