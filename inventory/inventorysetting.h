#pragma once

#include "ui_inventorysetting.h"

#include <QDialog>

class EditGuard;
class ColorModel;
class QSqlTableModel;
class QTableView;
class UnitModel;
class WarehouseModel;

// The units, material colours and warehouses the items and documents choose from. Added and
// deleted rows are written at once, typed cells at "确定"; a list read again keeps what was typed
// into it. Only a holder of the warehouse's basic-data or the stock-parameter privilege changes
// anything; everybody else looks.
class InventorySetting : public QDialog, private Ui::InventorySetting {
    Q_OBJECT
public:
    explicit InventorySetting(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void showColorOnly();

public slots:
    void addColor();
    void delColor();
    void addUnit();
    void delUnit();
    void addWarehouse();
    void delWarehouse();
    void save();

private:
    void initModels();
    void createConnections();
    // Reads the list again, then puts back the cells typed into it and not yet submitted.
    void reload(QSqlTableModel* model, QTableView* view, bool scrollToEnd);
    bool removeCurrent(QTableView* view, QSqlTableModel* model, bool infoDialog);

    UnitModel* unitModel;
    ColorModel* colorModel;
    WarehouseModel* warehouseModel;
    EditGuard* m_edits = nullptr;
};
