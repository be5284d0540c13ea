#pragma once

#include "ui_stockhistorypanel.h"

#include <QDockWidget>

// The stock-in and stock-out history of an item: a layout only, behind the check form's hidden button.
class StockHistoryPanel : public QDockWidget, public Ui::StockHistoryPanel {
    Q_OBJECT
public:
    explicit StockHistoryPanel(QWidget* parent = nullptr);

protected:
    // Closing the panel only hides it: its owner shows the same panel again.
    void closeEvent(QCloseEvent* event) override;
};
