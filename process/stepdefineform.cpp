#include "stepdefineform.h"

#include "stepdefinemodel.h"
#include "unitmodel.h"
#include "xinfodlg.h"

StepDefineForm::StepDefineForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbSave, &QPushButton::clicked, this, &StepDefineForm::save);
    cbMeasure->clear();
    cbMeasure->addItems(StepDefineModel::getMeasures());
    cbUnit->clear();
    cbUnit->addItems(UnitModel::getNames());
    // The worker list to pick from is not part of this program yet; the name is typed.
    tbBrowseWorker->hide();
}

void StepDefineForm::load(int definitionId)
{
    id = definitionId;
    editing = true;
    setWindowTitle(tr("编辑加工环节"));
    const StepDefineModel record(definitionId);
    leStepName->setText(record.step_name);
    cbMeasure->setEditText(record.measure);
    cbUnit->setEditText(record.unit);
    lePrice->setText(QString::number(record.price, 'g', 6));
    leWorker->setText(record.default_worker);
}

void StepDefineForm::save()
{
    const QString name = leStepName->text();
    if (name.isEmpty()) {
        leStepName->setFocus();
        return;
    }
    if (!editing && StepDefineModel::hasName(name)) {
        XInfoDlg::information(this, tr("提示"), tr("该加工环节已经存在，不可重复定义"));
        return;
    }
    StepDefineModel record(id);
    record.step_name = name;
    record.default_worker = leWorker->text();
    record.measure = cbMeasure->currentText();
    record.unit = cbUnit->currentText();
    record.price = lePrice->text().toDouble();
    if (record.save())
        accept();
}
