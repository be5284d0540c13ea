/*
 * Edits one delivery company: load() fills the widgets, and save() writes them back through a
 * freshly loaded record.
 */
#include "deliverycompayform.h"

#include "deliverycompanymodel.h"
#include "editguard.h"
#include "xinfodlg.h"

DeliveryCompayForm::DeliveryCompayForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    connect(pbSave, &QPushButton::clicked, this, &DeliveryCompayForm::save);
}

void DeliveryCompayForm::load(int id)
{
    // Kept so that save() addresses the same row; without a load() it stays -1, a company not
    // stored yet.
    m_id = id;
    const DeliveryCompanyModel r(id);
    leName->setText(r.name);
    leTel->setText(r.telephone);
    leFax->setText(r.fax);
    lePerson->setText(r.person);
    leAddress->setText(r.address);
    teNote->setPlainText(r.note);
}

void DeliveryCompayForm::save()
{
    // Builds the record from its id again before the typed texts replace its fields.
    DeliveryCompanyModel r(m_id);
    r.name = leName->text();
    r.telephone = leTel->text();
    r.fax = leFax->text();
    r.person = lePerson->text();
    r.address = leAddress->text();
    r.note = teNote->toPlainText();
    if (r.save()) {
        accept();
        return;
    }
    // Deleted or changed by another workstation meanwhile, or refused: the user learns why and keeps the form.
    XInfoDlg::information(this, tr("提示"), r.saveErrorText());
}

void DeliveryCompayForm::reject()
{
    // When the guard refuses, nothing is called and the dialog stays open with its texts.
    if (m_edits->mayLeave())
        QDialog::reject();
}
