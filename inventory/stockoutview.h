#pragma once

#include <QTableView>

class StockOutForm;
class StockOutModel;

// The stock-out documents of one day, whatever their kind. Read-only: a document changes only in
// its editor; deleting one asks first and gives what its lines took back to stock, except for a
// document order entry or a sale made, whose lines belong to them.
class StockOutView : public QTableView {
    Q_OBJECT
public:
    explicit StockOutView(QWidget* parent = nullptr);

    StockOutModel* documents() const { return model; }
    StockOutForm* editor() const { return form; }

signals:
    void refreshed();
    void selected(int id);

public slots:
    void refresh();
    void doFilter(const QString& filter);
    void filterByDate(const QDate& date);
    void add();
    void edit();
    void del();

private slots:
    void sendSelected();

private:
    int currentId() const;

    StockOutModel* model;
    StockOutForm* form;
};
