#pragma once

#include "xtableview.h"

#include <QString>

class InventoryModel;
class QAction;

// The list of stock items, shared by the warehouse window and the stock dialog of an order's
// materials. Filters replace one another; every filter text is built by code with its values as
// driver-quoted literals.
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

public slots:
    void refresh() override;
    // Sets the condition as the list's filter (empty: every item) and reloads.
    void doFilter(const QString& filter);
    // Keeps the items of that warehouse; an empty name removes the filter.
    void filterByWarehouse(const QString& warehouse);
    // Deletes the selected items after a question.
    void del();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    InventoryModel* listModel;
    QString currentWarehouse;
    QAction* delAct;
    QAction* toExcelAct;
};
