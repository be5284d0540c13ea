#pragma once

#include <QString>

// A material of an order line for the stock-out by metres.
struct StockOutMaterial {
    QString name;
    QString spec;
    QString color;
    // In cutting-list units: millimetres for a material counted in lengths.
    double quantity = 0;
    // The stock-out line the material got before, below 0 for none.
    int lineId = -1;
};
