/*
 * Emits the date range and keyword on a button click or Enter; the range starts as today and the
 * seven days before it.
 */
#include "salesearchpanel.h"

SaleSearchPanel::SaleSearchPanel(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    deTo->setDate(QDate::currentDate());
    deFrom->setDate(QDate::currentDate().addDays(-7));
    connect(pbSearch, &QPushButton::clicked, this, &SaleSearchPanel::doSearch);
    connect(leKeyword, &QLineEdit::returnPressed, this, &SaleSearchPanel::doSearch);
}

void SaleSearchPanel::doSearch()
{
    emit needSearch(deFrom->date(), deTo->date(), leKeyword->text());
}
