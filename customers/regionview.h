#pragma once

#include <QTableView>

class RegionModel;

// The regions, listed with their edit form for adding and changing a row.
class RegionView : public QTableView {
    Q_OBJECT
public:
    explicit RegionView(QWidget* parent = nullptr);

public slots:
    void add();
    void del();
    void edit();
    void refresh();

private:
    RegionModel* m_model;
};
