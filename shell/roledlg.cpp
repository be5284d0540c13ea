/*
 * Wires the add and delete buttons to the role list, whose own slots do the work.
 */
#include "roledlg.h"

#include "roleview.h"

RoleDlg::RoleDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbAdd, &QPushButton::clicked, view, &RoleView::add);
    connect(pbDel, &QPushButton::clicked, view, &RoleView::del);
    connect(pbClose, &QPushButton::clicked, this, &QDialog::close);
}

RoleDlg::~RoleDlg() = default;
