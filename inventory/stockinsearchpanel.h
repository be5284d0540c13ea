#pragma once

#include "ui_stockinsearchpanel.h"

#include <QDockWidget>

// An empty dock on the stock-in side, kept for a search of stock-in documents; no window opens it yet.
class StockInSearchPanel : public QDockWidget, private Ui::StockInSearchPanel {
    Q_OBJECT
public:
    explicit StockInSearchPanel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};
