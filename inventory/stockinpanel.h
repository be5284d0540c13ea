#pragma once

#include "ui_stockinpanel.h"

#include "stockinview.h"
#include "stockrecordpanel.h"

// The stock-in documents of one day, stepped day by day, with the lines of the current document
// below them. Documents are opened and deleted here; new ones are written from the item list.
class StockInPanel : public StockRecordPanel, private Ui::StockInPanel {
    Q_OBJECT
public:
    explicit StockInPanel(QWidget* parent = nullptr);

    StockInView* documents() const { return view; }

public slots:
    void stockIn();

protected:
    LineTable lineTable() const override;
};
