/*
 * Runs a modal error dialog whose Yes and No buttons end it as accepted or rejected; ask() and
 * declined() each block until then.
 */
#include "xerrordlg.h"
#include "ui_xerrordlg.h"

#include "messagefit.h"

XErrorDlg::XErrorDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XErrorDlg)
{
    ui->setupUi(this);
    connect(ui->pbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbNo, &QPushButton::clicked, this, &QDialog::reject);
}

XErrorDlg::~XErrorDlg()
{
    delete ui;
}

void XErrorDlg::setText(const QString& text)
{
    ui->lQuestion->setText(text);
    MessageFit::fit(this, ui->lQuestion);
}

void XErrorDlg::setDetail(const QString& detail)
{
    ui->teInfo->setPlainText(detail);
    MessageFit::fit(this, ui->teInfo);
}

bool XErrorDlg::ask()
{
    return exec() == QDialog::Accepted;
}

bool XErrorDlg::declined()
{
    // Escape and closing the window also reject, so both count as declined.
    return exec() == QDialog::Rejected;
}
