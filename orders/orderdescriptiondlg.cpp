#include "orderdescriptiondlg.h"

#include "ui_orderdescriptiondlg.h"

OrderDescriptionDlg::OrderDescriptionDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::OrderDescriptionDlg)
{
    ui->setupUi(this);
}

OrderDescriptionDlg::~OrderDescriptionDlg()
{
    delete ui;
}

void OrderDescriptionDlg::setText(const QString& text)
{
    ui->teDescription->setText(text);
    shown = ui->teDescription->toHtml();
}

QString OrderDescriptionDlg::text() const
{
    return ui->teDescription->toPlainText();
}

bool OrderDescriptionDlg::isEdited() const
{
    return ui->teDescription->toHtml() != shown;
}
