/*
 * Lists the day labels, each painted with its stored colour, and lets a double click pick another.
 * A picked colour exists only as the item's background until save() writes the backgrounds back.
 * The item's text is the key for both reading and writing, so changing a label detaches it from
 * its stored colour.
 */
#include "warningcolordlg.h"

#include "editguard.h"
#include "mysetting.h"
#include "ui_warningcolordlg.h"

#include <QColorDialog>

namespace workshop {

WarningColorDlg::WarningColorDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::WarningColorDlg)
{
    ui->setupUi(this);
    m_edits = new EditGuard(this);
    loadColors();
    connect(ui->lwPrint, &QListWidget::itemDoubleClicked, this, &WarningColorDlg::selectColor);
    connect(ui->pbOk, &QPushButton::clicked, this, &WarningColorDlg::save);
}

WarningColorDlg::~WarningColorDlg()
{
    delete ui;
}

QStringList WarningColorDlg::dayLabels()
{
    QStringList labels;
    for (int day = 1; day <= 14; ++day)
        labels << QString::number(day);
    labels << tr("大于15");
    return labels;
}

void WarningColorDlg::loadColors()
{
    ui->lwPrint->clear();
    const MySetting settings;
    // The labels go into the settings before the list is read back from there, so the items carry
    // the settings' own names.
    settings.setStepNames(dayLabels());
    const QStringList labels = settings.stepNames();
    ui->lwPrint->addItems(labels);
    entryCount = int(labels.size());
    for (int i = 0; i < entryCount; ++i) {
        QListWidgetItem* item = ui->lwPrint->item(i);
        item->setBackground(settings.color(item->text()));
    }
}

void WarningColorDlg::selectColor(QListWidgetItem* item)
{
    // Parented to the dialog, so that it shows in front of a full-screen window.
    const QColor color = QColorDialog::getColor(Qt::white, this);
    // A cancelled colour dialog returns an invalid colour, and the item then keeps its background.
    if (color.isValid())
        item->setBackground(color);
}

void WarningColorDlg::save()
{
    const MySetting settings;
    for (int i = 0; i < entryCount; ++i) {
        const QListWidgetItem* item = ui->lwPrint->item(i);
        settings.setColor(item->text(), item->background().color());
    }
    accept();
}

void WarningColorDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}

} // namespace workshop
