#pragma once

#include "inventorymodel.h"

// The stock items as lists show them: every column but the picture bytes, which no list shows and a
// fifth of a busy firm's items carry at some hundred kilobytes each.
class InventoryListModel : public InventoryModel {
    Q_OBJECT
public:
    explicit InventoryListModel(QObject* parent);

    // A list that is only read (the statistics' current stock) reads its rows through its list pages
    // (ListPages): a search's first page, and the later pages, on the list's own thread.
    void setReadInPages(bool on) { inPages = on; }
    bool select() override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

protected:
    QString selectStatement() const override;

private:
    bool inPages = false;
};
