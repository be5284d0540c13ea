#pragma once

#include "ui_stockinform.h"

#include <QDialog>
#include <QList>

class ItemSelectPanel;
class StockInItemModel;
class StockInModel;

// A stock-in document written or changed: its header and its lines, picked in the item picker with
// their quantities. Nothing reaches the database before the save, which stores the document, its
// lines and the lines taken out of it as one whole: stock moves only through the lines.
class StockInForm : public QDialog, public Ui::StockInForm {
    Q_OBJECT
public:
    explicit StockInForm(QWidget* parent = nullptr);
    ~StockInForm() override;

    void newStockIn();
    void editStockIn(int id);
    void setWarehouse(const QString& warehouse);
    void selectItem(int id);
    void refreshItems();

    const StockInModel* document() const { return stockIn; }
    const QList<StockInItemModel*>& lines() const { return items; }
    ItemSelectPanel* picker() const { return itemSelectPanel; }

signals:
    void saved();

public slots:
    void save();
    void reset();
    void delStockInItem();
    void showItemSelectPanel();
    void addStockInItem(StockInItemModel* item);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    StockInModel* stockIn;
    QList<StockInItemModel*> items;
    QList<StockInItemModel*> deletedItems;
    ItemSelectPanel* itemSelectPanel = nullptr;
    // The code proposed for a new document: kept, it is taken inside the save's transaction.
    QString proposedCode;
    // The user typed the money after the last change of the lines.
    bool moneyTyped = false;
};
