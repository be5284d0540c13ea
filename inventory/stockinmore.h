#pragma once

#include "ui_stockinmore.h"

#include <QDockWidget>

// An empty dock on the stock-in side, kept for the further details of a stock-in document; no window
// opens it yet.
class StockInMore : public QDockWidget, private Ui::StockInMore {
    Q_OBJECT
public:
    explicit StockInMore(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};
