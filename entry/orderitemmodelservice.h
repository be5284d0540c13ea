#pragma once

#include "orderitemservice.h"

// What the orders ask of their lines, answered through the line records (OrderItemModel): removing an
// order's lines with everything hanging on them, and the door cells and pictures of many lines, read together.
class OrderItemModelService : public OrderItemService {
public:
    bool removeByOrderId(int orderId) override;
    QHash<int, QString> doorCellsHtml(const QList<int>& lineIds) override;
    QHash<int, QString> picHtml(const QList<int>& lineIds) override;
    QHash<int, GlassText> glassText(const QList<int>& lineIds) override;
};
