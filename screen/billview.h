#pragma once

#include <QTableView>

class QSqlTableModel;

namespace workshop {

// A read-only table view of `bill`, reading the table once when built.
class BillView : public QTableView {
    Q_OBJECT
public:
    explicit BillView(QWidget* parent = nullptr);

    QSqlTableModel* billModel() const { return bill; }

private:
    QSqlTableModel* bill;
};

} // namespace workshop
