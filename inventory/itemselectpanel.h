#pragma once

#include "ui_itemselectpanel.h"

#include <QDockWidget>

class QSqlTableModel;

// The stock items beside their filters, picked by a double click: the picker sends the item's id
// and hides itself. The formula wizards use it to name the stock item of an output.
class ItemSelectPanel : public QDockWidget, protected Ui::ItemSelectPanel {
    Q_OBJECT
public:
    explicit ItemSelectPanel(QWidget* parent = nullptr);
    ~ItemSelectPanel() override;

    void setPlainMode();
    // Opens the list on that warehouse; a name not in the list leaves the warehouse box empty.
    void setWarehouse(const QString& name);

signals:
    void itemSelected(int id);

public slots:
    void selectRow();
    void selectRowById(int id);
    void filter();
    void showAll();
    void showAllWarehouse();

private:
    void applyFilter(const QString& where);

    // 3: plain, the only mode the picker has so far.
    int mode = 3;
    QSqlTableModel* model;
};
