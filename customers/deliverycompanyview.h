#pragma once

#include <QTableView>

class DeliveryCompanyModel;

// The delivery companies, listed with their edit form for adding and changing a row.
class DeliveryCompanyView : public QTableView {
    Q_OBJECT
public:
    explicit DeliveryCompanyView(QWidget* parent = nullptr);

public slots:
    void add();
    void del();
    void edit();
    void refresh();

private:
    DeliveryCompanyModel* m_model;
};
