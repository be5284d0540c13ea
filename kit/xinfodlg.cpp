#include "xinfodlg.h"
#include "ui_xinfodlg.h"

#include "messagefit.h"

#include <QApplication>

namespace {
bool g_beep = true;
}

XInfoDlg::XInfoDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XInfoDlg)
{
    ui->setupUi(this);
    ui->cbNotShow->hide();
    connect(ui->pbOk, &QPushButton::clicked, this, &QDialog::accept);
    if (g_beep)
        QApplication::beep();
}

XInfoDlg::~XInfoDlg()
{
    delete ui;
}

void XInfoDlg::setText(const QString& text)
{
    ui->lInfo->setText(text);
    MessageFit::fit(this, ui->lInfo);
}

void XInfoDlg::enableNotShowAgain()
{
    ui->cbNotShow->show();
}

bool XInfoDlg::notShowAgain() const
{
    return ui->cbNotShow->isChecked();
}

void XInfoDlg::information(QWidget* parent, const QString& title, const QString& text)
{
    XInfoDlg dlg(parent);
    dlg.setText(text);
    dlg.setWindowTitle(title);
    dlg.exec();
}

void XInfoDlg::message(const QString& text, QWidget* parent, const QString& title)
{
    information(parent, title, text);
}

void XInfoDlg::setBeepEnabled(bool on)
{
    g_beep = on;
}
