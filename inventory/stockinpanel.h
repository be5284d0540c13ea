#pragma once

#include "ui_stockinpanel.h"

#include "stockinview.h"

#include <QDockWidget>

// The stock-in documents of one day, stepped day by day, with the lines of the current document
// below them. Documents are opened and deleted here; new ones are written from the item list.
class StockInPanel : public QDockWidget, private Ui::StockInPanel {
    Q_OBJECT
public:
    explicit StockInPanel(QWidget* parent = nullptr);

    StockInView* documents() const { return view; }

signals:
    void refreshed();

public slots:
    void refresh();
    void goNext();
    void goPrev();
    void showStockInDetail();
    void stockIn();

protected:
    void showEvent(QShowEvent* event) override;
};
