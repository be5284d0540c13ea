#pragma once

#include "ui_stockoutpanel.h"

#include "stockoutview.h"

#include <QDockWidget>

// The stock-out documents of one day, stepped day by day, with the lines of the current document
// below them. Documents are opened and deleted here; new ones are written from the item list.
class StockOutPanel : public QDockWidget, private Ui::StockOutPanel {
    Q_OBJECT
public:
    explicit StockOutPanel(QWidget* parent = nullptr);

    StockOutView* documents() const { return view; }

signals:
    void refreshed();

public slots:
    void refresh();
    void goNext();
    void goPrev();
    void showStockInDetail();
    void stockOut();

protected:
    void showEvent(QShowEvent* event) override;
};
