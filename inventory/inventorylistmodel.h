#pragma once

#include "inventorymodel.h"

// The stock items as lists show them: every column but the picture bytes, which no list shows and a
// fifth of a busy firm's items carry at some hundred kilobytes each.
class InventoryListModel : public InventoryModel {
    Q_OBJECT
public:
    explicit InventoryListModel(QObject* parent);

protected:
    QString selectStatement() const override;
};
