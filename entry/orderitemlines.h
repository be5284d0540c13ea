#pragma once

#include "orderline.h"

// The order lines as the orders reach them: removing a line with everything hanging on it, and the door
// cells and pictures of many lines, read together.
class OrderItemLines : public OrderLineService {
public:
    bool removeWithChildren(int lineId) override;
    QHash<int, QString> doorCellsHtml(const QList<int>& lineIds) override;
    QHash<int, QString> picHtml(const QList<int>& lineIds) override;
};
