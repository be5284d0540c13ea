#pragma once

#include "ui_stockoutpanel.h"

#include "stockoutview.h"
#include "stockrecordpanel.h"

// The stock-out documents of one day, stepped day by day, with the lines of the current document
// below them. Documents are opened and deleted here; new ones are written from the item list.
class StockOutPanel : public StockRecordPanel, private Ui::StockOutPanel {
    Q_OBJECT
public:
    explicit StockOutPanel(QWidget* parent = nullptr);

    StockOutView* documents() const { return view; }

public slots:
    void stockOut();

protected:
    QList<StockLineModel*> linesOf(int documentId) const override;
};
