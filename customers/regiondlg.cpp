/*
 * Connects the tool buttons to the region list's own slots; after a double-click has accepted the
 * dialog, getCurrentName() gives the pick from column 1.
 */
#include "regiondlg.h"

RegionDlg::RegionDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, view, &RegionView::add);
    connect(tbEdit, &QToolButton::clicked, view, &RegionView::edit);
    connect(tbDel, &QToolButton::clicked, view, &RegionView::del);
    connect(view, &QTableView::doubleClicked, this, &QDialog::accept);
}

QString RegionDlg::getCurrentName() const
{
    return view->currentField(1);
}
