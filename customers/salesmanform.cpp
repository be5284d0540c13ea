/*
 * Carries one salesman between the input fields and a SalesmanModel, under the id load() kept or
 * -1 for a new one. Region and department are hidden but still loaded and saved, so an edit keeps
 * their stored values.
 */
#include "salesmanform.h"

#include "combotext.h"
#include "editguard.h"
#include "regionmodel.h"
#include "salesmanmodel.h"
#include "xinfodlg.h"

SalesmanForm::SalesmanForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    connect(pbSave, &QPushButton::clicked, this, &SalesmanForm::save);
    lRegion->hide();
    cbRegion->hide();
    lDepartment->hide();
    leDepartment->hide();
    ComboText::fill(cbRegion, RegionModel::getNames());
    // save() stores this hidden box's text, so a region left chosen here would go unseen into a
    // new row.
    cbRegion->setCurrentIndex(-1);
    cbRegion->clearEditText();
}

void SalesmanForm::load(int id)
{
    m_id = id;
    const SalesmanModel r(id);
    leName->setText(r.name);
    leDepartment->setText(r.department);
    ComboText::show(cbRegion, r.region);
    teNote->setPlainText(r.note);
}

void SalesmanForm::save()
{
    // Without a name nothing is stored: the dialog stays open with the cursor in the empty field.
    if (leName->text().isEmpty()) {
        leName->setFocus();
        return;
    }
    SalesmanModel r(m_id);
    r.name = leName->text();
    r.department = leDepartment->text();
    r.region = cbRegion->currentText();
    r.note = teNote->toPlainText();
    if (r.save()) {
        accept();
        return;
    }
    // Deleted or changed by another workstation meanwhile, or refused: the user learns why and keeps the form.
    XInfoDlg::information(this, tr("提示"), r.saveErrorText());
}

void SalesmanForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
