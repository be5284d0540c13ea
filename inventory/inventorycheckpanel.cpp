/*
 * Joins the dock's buttons and fields to the InventoryCheckView inside it. The view holds the rows
 * and their filter; the panel calls its slots and passes its checkChanged() on as changed().
 */
#include "inventorycheckpanel.h"

#include "inventorycheckview.h"
#include "usermodel.h"

#include <QCloseEvent>
#include <QDate>

InventoryCheckPanel::InventoryCheckPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    // Set before the day filter is joined: the list starts with every check.
    deFrom->setDate(QDate::currentDate());
    connect(tbEdit, &QToolButton::clicked, view, &InventoryCheckView::edit);
    connect(tbDel, &QToolButton::clicked, view, &InventoryCheckView::del);
    connect(view, &InventoryCheckView::checkChanged, this, &InventoryCheckPanel::changed);
    connect(deFrom, &QDateEdit::dateChanged, view, &InventoryCheckView::filterByDate);
    connect(tbNext, &QToolButton::clicked, this, &InventoryCheckPanel::goNext);
    connect(tbPrev, &QToolButton::clicked, this, &InventoryCheckPanel::goPrev);
    connect(tbSearch, &QToolButton::clicked, this, &InventoryCheckPanel::search);
    connect(leKeywords, &QLineEdit::textChanged, this, &InventoryCheckPanel::search);
    // The view checks the same right itself before it edits or deletes; disabling the buttons just
    // shows it beforehand.
    const bool superUser = UserModel::currentUser()->isSuperUser();
    tbDel->setEnabled(superUser);
    tbEdit->setEnabled(superUser);
}

void InventoryCheckPanel::refresh()
{
    view->refresh();
}

void InventoryCheckPanel::goNext()
{
    // Setting the date is enough, as dateChanged runs the view's filter: from 31 March this lists
    // the checks of 1 April.
    deFrom->setDate(deFrom->date().addDays(1));
}

void InventoryCheckPanel::goPrev()
{
    deFrom->setDate(deFrom->date().addDays(-1));
}

void InventoryCheckPanel::search()
{
    // The button applies unchanged keywords again after a day filter has replaced them.
    view->filterByKeywords(leKeywords->text());
}

void InventoryCheckPanel::setUseRateMode()
{
    view->showUseRateColumns();
    gbFunction->hide();
}

void InventoryCheckPanel::filterByInventoryId(int id)
{
    view->filterByInventoryId(id);
}

void InventoryCheckPanel::closeEvent(QCloseEvent* event)
{
    hide();
    event->accept();
}

