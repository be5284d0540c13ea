#pragma once

#include "ui_stockoutform.h"

#include <QDialog>
#include <QList>

class ItemSelectPanel;
class StockOutItemModel;
class StockOutModel;

// A stock-out document written or changed, the twin of the stock-in editor: its header with its
// kind, order code and product, and its picked lines. The save stores the document, its lines and
// the lines taken out of it (which give their stock back) as one whole.
class StockOutForm : public QDialog, public Ui::StockOutForm {
    Q_OBJECT
public:
    explicit StockOutForm(QWidget* parent = nullptr);
    ~StockOutForm() override;

    void newStockOut();
    void editStockOut(int id);
    void setWarehouse(const QString& warehouse);
    void selectItem(int id);
    void refreshItems();

    const StockOutModel* document() const { return stockOut; }
    const QList<StockOutItemModel*>& lines() const { return items; }
    ItemSelectPanel* picker() const { return itemSelectPanel; }

signals:
    void saved();

public slots:
    void setOrderCode(const QString& code);
    void setProductName(const QString& product);
    void save();
    void reset();
    void delStockOutItem();
    void showItemSelectPanel();
    void addStockOutItem(StockOutItemModel* item);

private:
    StockOutModel* stockOut;
    QList<StockOutItemModel*> items;
    QList<StockOutItemModel*> deletedItems;
    ItemSelectPanel* itemSelectPanel = nullptr;
    QString proposedCode;
    bool moneyTyped = false;
};
