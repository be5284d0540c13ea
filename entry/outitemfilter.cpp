/*
 * Builds a floating search dock whose button and Return key both emit the typed keyword unchanged
 * through one slot.
 */
#include "outitemfilter.h"

OutItemFilter::OutItemFilter(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    connect(pbFilter, &QPushButton::clicked, this, &OutItemFilter::sendFilter);
    connect(leKeywords, &QLineEdit::returnPressed, this, &OutItemFilter::sendFilter);
    setFloating(true);
}

void OutItemFilter::sendFilter()
{
    emit needFilter(leKeywords->text());
}
