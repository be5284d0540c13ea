#pragma once

#include <QMainWindow>

class QSqlTableModel;
class QTableView;

namespace workshop {

namespace Ui {
    class DataWindow;
}

// "原始数据": the rows of the table `bill` as the database holds them, with its own column names as
// captions, and their export to a spreadsheet file. No part of the system defines `bill`: without it
// the list stays empty. The screen program only reads it.
class DataWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DataWindow(QWidget* parent = nullptr);
    ~DataWindow() override;

    QTableView* view() const;
    QSqlTableModel* billModel() const { return model; }

private slots:
    void toExcel();

private:
    Ui::DataWindow* ui;
    QSqlTableModel* model;
};

} // namespace workshop
