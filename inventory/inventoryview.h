#pragma once

#include "xtableview.h"

#include <QList>
#include <QString>
#include <QStringList>

class InventoryModel;
class InventorySearchPanel;
class StockInForm;
class StockOutForm;
class QAction;

// The list of stock items, shared by the warehouse window, the stock dialog of an order's materials
// and the item picker. Filters replace one another; every filter text is built by code with its values
// as driver-quoted literals. Every command tests its privilege when it runs. The list reads no
// picture bytes: rows come as the user scrolls.
class InventoryView : public XTableView {
    Q_OBJECT
public:
    explicit InventoryView(QWidget* parent = nullptr);

    InventoryModel* itemModel() const { return listModel; }
    // The warehouse of the last filterByWarehouse(); empty for every warehouse.
    QString warehouse() const { return currentWarehouse; }

    // The first row holding that item id, or -1.
    int rowOfId(int id) const;
    // Selects every row of that name, spec and colour (trimmed, exact); the length plays no part.
    // Rows selected before stay selected; afterwards the list selects one row at a time.
    void selectItem(const QString& name, const QString& spec, const QString& color, double length = 0);
    // Every second and later row of an item (trimmed name, spec, colour and bar length, case
    // counted) under the list's filter: its texts and its row in the list (0-based), in row order.
    // The lists are appended to.
    void duplicates(QList<QStringList>& keys, QList<int>& rows);
    // Whether the list holds one item twice, by the same key as duplicates(); asked of the server.
    bool hasDuplicates() const;

    // The editors of new documents, made by the first addStockIn() / addStockOut().
    StockInForm* stockInEditor() const { return stockInForm; }
    StockOutForm* stockOutEditor() const { return stockOutForm; }
    QAction* checkAction() const { return checkAct; }

    // Set by the item picker: its list offers only adding, editing and deleting items.
    bool inPicker = false;

signals:
    void checkDone();
    void sortChanged();

public slots:
    void refresh() override;
    // Sets the condition as the list's filter (empty: every item) and reloads.
    void doFilter(const QString& filter);
    // Keeps the items of that warehouse; an empty name removes the filter.
    void filterByWarehouse(const QString& warehouse);
    void search(const QString& warehouse, const QString& keywords);
    void showSearchPanel();
    void add();
    void addItem(const QString& name, const QString& color, const QString& spec);
    void edit();
    // Deletes the selected items after a question.
    void del();
    void check();
    void addStockIn();
    void addStockOut();
    void toExcel();
    void fromExcel();
    void sendSortChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int currentId() const;
    // The current row's item when the user selected that row; 0 otherwise.
    int pickedId() const;
    // The filter as the list has it, for the statements that ask the server about the list.
    QString listFilter() const;

    InventoryModel* listModel;
    QString currentWarehouse;
    QAction* addAct;
    QAction* editAct;
    QAction* delAct;
    QAction* toExcelAct;
    QAction* fromExcelAct;
    QAction* checkAct;
    QAction* stockInAct;
    QAction* stockOutAct;
    StockInForm* stockInForm = nullptr;
    StockOutForm* stockOutForm = nullptr;
    InventorySearchPanel* searchPanel = nullptr;
};
