#pragma once

#include <QTableView>

class SalesmanModel;

// The salesmen, listed with their edit form for adding and changing a row.
class SalesmanView : public QTableView {
    Q_OBJECT
public:
    explicit SalesmanView(QWidget* parent = nullptr);

public slots:
    void add();
    void del();
    void edit();
    void refresh();

private:
    SalesmanModel* m_model;
};
