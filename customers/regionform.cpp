/*
 * Carries one region between the input fields and a RegionModel; save() builds the record afresh
 * from the id that load() kept, or from -1 for a new region.
 */
#include "regionform.h"

#include "editguard.h"
#include "regionmodel.h"
#include "xinfodlg.h"

RegionForm::RegionForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    connect(pbSave, &QPushButton::clicked, this, &RegionForm::save);
    // Hidden, yet load() fills the field and save() writes it back, so editing a region keeps its
    // salesman.
    lSalesman->hide();
    leSalesman->hide();
}

void RegionForm::load(int id)
{
    m_id = id;
    const RegionModel r(id);
    leName->setText(r.name);
    leSalesman->setText(r.salesman);
    teNote->setPlainText(r.note);
}

void RegionForm::save()
{
    RegionModel r(m_id);
    r.name = leName->text();
    r.salesman = leSalesman->text();
    r.note = teNote->toPlainText();
    if (r.save()) {
        accept();
        return;
    }
    // Deleted or changed by another workstation meanwhile, or refused: the user learns why and keeps the form.
    XInfoDlg::information(this, tr("提示"), r.saveErrorText());
}

void RegionForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
