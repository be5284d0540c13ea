/*
 * Edits one category: load() fills the fields from the stored row, and save() writes them back
 * through a record of its own. Without load() the id stays -1 and save() adds a new row.
 */
#include "customercategoryform.h"

#include "customercategorymodel.h"
#include "editguard.h"
#include "moneytext.h"
#include "numberfield.h"
#include "xinfodlg.h"

CustomerCategoryForm::CustomerCategoryForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    connect(pbSave, &QPushButton::clicked, this, &CustomerCategoryForm::save);
    // Hidden but still in use: load() fills discount and note and save() writes them back, so
    // editing a name keeps the values stored with it.
    lDiscut->hide();
    leDiscount->hide();
    lNote->hide();
    teNote->hide();
}

void CustomerCategoryForm::load(int id)
{
    m_id = id;
    const CustomerCategoryModel r(id);
    leName->setText(r.name);
    leDiscount->setText(MoneyText::text(r.discount));
    teNote->setPlainText(r.note);
}

void CustomerCategoryForm::save()
{
    // Checked before anything is read from the fields; a refused discount leaves the form open and
    // the row untouched.
    if (NumberField::refuseUnacceptable({ leDiscount }))
        return;
    CustomerCategoryModel r(m_id);
    r.name = leName->text();
    r.discount = NumberField::toDouble(leDiscount);
    r.note = teNote->toPlainText();
    if (r.save()) {
        accept();
        return;
    }
    // Deleted or changed by another workstation meanwhile, or refused: the user learns why and keeps the form.
    XInfoDlg::information(this, tr("提示"), r.saveErrorText());
}

void CustomerCategoryForm::reject()
{
    // Qt sends Escape and the closing of the window through here too. A successful save() leaves
    // by accept() and so asks nothing.
    if (m_edits->mayLeave())
        QDialog::reject();
}
