#pragma once

#include <QString>

#include <optional>

// What the production steps of an order line are counted from: the line's identifying texts, its door
// leaves and suits, and the sums and piece lists of its glass and board rows. The order line record
// fills it; the steps never look at the line's tables themselves.
struct StepSource {
    int orderItemId = -1;
    // The line's order as the line's record has it, when the caller holds the line; read from the line
    // otherwise.
    std::optional<int> orderId;
    QString name;
    QString code;
    QString spec;
    // the quantity the line was priced by
    double quantity = 0;
    QString orderCode;
    QString customer;
    QString color;
    int leaves = 0;
    int suits = 0;
    double glassArea = 0;
    int glassPanes = 0;
    // notes and "size*count" of the glass rows, one line each
    QString glassList;
    QString glassSizeList;
    double boardArea = 0;
    QString boardList;
    QString boardSizeList;
};
