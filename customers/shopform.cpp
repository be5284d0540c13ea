#include "shopform.h"

#include "editguard.h"
#include "shopmodel.h"
#include "xinfodlg.h"

ShopForm::ShopForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    connect(pbSave, &QPushButton::clicked, this, &ShopForm::save);
}

void ShopForm::load(int id)
{
    m_id = id;
    const ShopModel r(id);
    leName->setText(r.name);
    leAddress->setText(r.address);
    teNote->setPlainText(r.note);
}

void ShopForm::save()
{
    ShopModel r(m_id);
    r.name = leName->text();
    r.address = leAddress->text();
    r.note = teNote->toPlainText();
    if (r.save()) {
        accept();
        return;
    }
    // Deleted or changed by another workstation meanwhile, or refused: the user learns why and keeps the form.
    XInfoDlg::information(this, tr("提示"), r.saveErrorText());
}

void ShopForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
