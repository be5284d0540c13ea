#pragma once

#include "ui_stockoutpanel.h"

#include "stockoutview.h"
#include "stockrecordpanel.h"

// The stock-out documents of one day, stepped day by day, with the lines of the current document
// below them. Documents are opened and deleted here; new ones are written from the item list. A
// keyword (Return) lists the documents of any day whose code, order, product, handler, type or note
// holds it; 显示全部 lists every document.
class StockOutPanel : public StockRecordPanel, private Ui::StockOutPanel {
    Q_OBJECT
public:
    explicit StockOutPanel(QWidget* parent = nullptr);

    StockOutView* documents() const { return view; }

public slots:
    void stockOut();
    void search();
    void showAll();

protected:
    LineTable lineTable() const override;
};
