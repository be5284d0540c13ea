/*
 * Builds the dock's widgets; the lines are read by its `view`.
 */
#include "saleitempanel.h"

SaleItemPanel::SaleItemPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
}
