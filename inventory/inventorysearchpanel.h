#pragma once

#include "ui_inventorysearchpanel.h"

#include <QDialog>

// A warehouse (or all) and a keyword for the item list; it only sends them on.
class InventorySearchPanel : public QDialog, private Ui::InventorySearchPanel {
    Q_OBJECT
public:
    explicit InventorySearchPanel(QWidget* parent = nullptr);

signals:
    // The warehouse is empty for all warehouses; the keyword as typed.
    void search(const QString& warehouse, const QString& keywords);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void doSearch();
};
