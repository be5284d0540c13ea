#include "xquestiondlg.h"
#include "ui_xquestiondlg.h"

#include "messagefit.h"

XQuestionDlg::XQuestionDlg(const QString& text, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XQuestionDlg)
{
    ui->setupUi(this);
    connect(ui->pbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbNo, &QPushButton::clicked, this, &QDialog::reject);
    ui->teInfo->setPlainText(text);
    MessageFit::fit(this, ui->teInfo);
}

XQuestionDlg::XQuestionDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XQuestionDlg)
{
    ui->setupUi(this);
    connect(ui->pbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbNo, &QPushButton::clicked, this, &QDialog::reject);
    ui->teInfo->setReadOnly(true);
}

XQuestionDlg::~XQuestionDlg()
{
    delete ui;
}

void XQuestionDlg::setText(const QString& text)
{
    ui->teInfo->setPlainText(text);
    MessageFit::fit(this, ui->teInfo);
}

bool XQuestionDlg::ask()
{
    return exec() == QDialog::Accepted;
}

bool XQuestionDlg::declined()
{
    return exec() == QDialog::Rejected;
}
