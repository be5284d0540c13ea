/*
 * Edits one step definition through a StepDefineModel record. load() fills the widgets and
 * remembers the id; save() checks the input, copies it into a fresh record and lets that record
 * refuse a duplicate name. The dialog closes as accepted only after a successful save, so after a
 * refusal the typed values are still there.
 */
#include "stepdefineform.h"

#include "columnlimit.h"
#include "combotext.h"
#include "editguard.h"
#include "numberfield.h"
#include "processnumber.h"
#include "recordsql.h"
#include "stepdefinemodel.h"
#include "unitmodel.h"
#include "workerdlg.h"
#include "xinfodlg.h"


StepDefineForm::StepDefineForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    ColumnLimit::limit(QStringLiteral("step_define"),
        { { leStepName, "step_name" }, { cbMeasure, "measure" }, { cbUnit, "unit" }, { leWorker, "default_worker" } });
    lePrice->setValidator(new NumberField::DecimalValidator(lePrice));
    connect(pbSave, &QPushButton::clicked, this, &StepDefineForm::save);
    connect(tbBrowseWorker, &QToolButton::clicked, this, &StepDefineForm::browseWorker);
    cbMeasure->clear();
    cbMeasure->addItems(StepDefineModel::getMeasures());
    ComboText::fill(cbUnit, UnitModel::getNames());
}

void StepDefineForm::load(int definitionId)
{
    // This id decides what save() does later: without load() it stays -1 and a new definition is
    // added.
    id = definitionId;
    editing = true;
    setWindowTitle(tr("编辑加工环节"));
    const StepDefineModel record(definitionId);
    leStepName->setText(record.step_name);
    cbMeasure->setEditText(record.measure);
    cbUnit->setEditText(record.unit);
    lePrice->setText(ProcessNumber::text(record.price));
    leWorker->setText(record.default_worker);
}

void StepDefineForm::save()
{
    const QString name = leStepName->text();
    if (name.isEmpty()) {
        // An empty name is refused without a message; the focus shows which field is wanted.
        leStepName->setFocus();
        return;
    }
    double price = 0;
    // readField() has already dealt with the user when it returns false, so leaving quietly is
    // enough.
    if (!ProcessNumber::readField(lePrice, &price))
        return;
    // Built from the id so that the record knows which row it stands for; all five stored fields
    // are then overwritten from the form.
    StepDefineModel record(id);
    record.step_name = name;
    record.default_worker = leWorker->text();
    record.measure = cbMeasure->currentText();
    record.unit = cbUnit->currentText();
    record.price = price;
    bool duplicate = false;
    if (record.saveUniqueName(&duplicate)) {
        accept();
        return;
    }
    // A rename to another definition's name is refused as a new definition of that name is.
    XInfoDlg::information(this, tr("提示"),
        duplicate ? tr("该加工环节已经存在，不可重复定义")
                  : tr("保存加工环节失败:") + RecordSql::failureText(tr("这个加工环节已被其他用户删除。")));
}

void StepDefineForm::browseWorker()
{
    WorkerDlg dlg(this);
    dlg.setPickMode();
    // Cancelling the picker leaves the worker typed so far.
    if (dlg.exec() == QDialog::Accepted)
        leWorker->setText(dlg.getSelectedName());
}

void StepDefineForm::reject()
{
    // Escape and the window's close button also arrive here, so they ask as the cancel path does.
    if (m_edits->mayLeave())
        QDialog::reject();
}
