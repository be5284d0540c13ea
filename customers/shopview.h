#pragma once

#include <QTableView>

class ShopModel;

// The shops, listed with their edit form for adding and changing a row.
class ShopView : public QTableView {
    Q_OBJECT
public:
    explicit ShopView(QWidget* parent = nullptr);

public slots:
    void add();
    void del();
    void edit();
    void refresh();

private:
    ShopModel* m_model;
};
