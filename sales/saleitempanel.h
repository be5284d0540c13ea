#pragma once

#include "saleitemview.h"
#include "ui_saleitempanel.h"

#include <QDockWidget>

// The dock "销售明细": the lines of the sale selected in the sales list, in its `view`.
class SaleItemPanel : public QDockWidget, public Ui::SaleItemPanel {
    Q_OBJECT
public:
    explicit SaleItemPanel(QWidget* parent = nullptr);
};
