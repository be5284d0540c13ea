#pragma once

#include <QTableView>

class CustomerCategoryModel;

// The customer categories (brands), listed with their edit form for adding and changing a row.
class CustomerCategoryView : public QTableView {
    Q_OBJECT
public:
    explicit CustomerCategoryView(QWidget* parent = nullptr);

public slots:
    void add();
    void del();
    void edit();
    void refresh();

private:
    CustomerCategoryModel* m_model;
};
