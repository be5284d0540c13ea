#pragma once

#include "ui_stockhistorypanel.h"

#include <QDockWidget>

// The stock-in and stock-out history of an item: a layout only, behind the check form's hidden button.
class StockHistoryPanel : public QDockWidget, public Ui::StockHistoryPanel {
    Q_OBJECT
public:
    explicit StockHistoryPanel(QWidget* parent = nullptr);
};
