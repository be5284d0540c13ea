/*
 * Shows one note in a text edit and detects edits by comparing the document's HTML with a copy
 * taken in setText(), which therefore has to run before isEdited().
 */
#include "orderdescriptiondlg.h"

#include "editguard.h"
#include "ui_orderdescriptiondlg.h"

OrderDescriptionDlg::OrderDescriptionDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::OrderDescriptionDlg)
{
    ui->setupUi(this);
    m_edits = new EditGuard(this);
}

OrderDescriptionDlg::~OrderDescriptionDlg()
{
    delete ui;
}

void OrderDescriptionDlg::setText(const QString& text)
{
    ui->teDescription->setText(text);
    // Read back from the widget, since Qt writes its own HTML, not the given text.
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

void OrderDescriptionDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
