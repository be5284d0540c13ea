/*
 * Loads the tile picture settings into the dialog and writes them back only on save. The
 * constructor fills the fields and save() checks and stores them together, while clearing the
 * cache acts on the disk at once, however the dialog is closed later. Leaving through reject()
 * first has to pass the edit guard.
 */
#include "designsettingdlg.h"
#include "editguard.h"
#include "ui_designsettingdlg.h"

#include "designmodel.h"
#include "localsetting.h"
#include "numberfield.h"

#include <QDir>
#include <QFileInfo>

DesignSettingDlg::DesignSettingDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DesignSettingDlg)
{
    ui->setupUi(this);
    m_edits = new EditGuard(this);
    // Whole pixels: a size typed that does not read as one is refused by its name, never stored as 0.
    for (QLineEdit* size : { ui->leWidth, ui->leHeight })
        size->setValidator(new NumberField::WholeValidator(size));
    connect(ui->pbSave, &QPushButton::clicked, this, &DesignSettingDlg::save);
    connect(ui->pbClearTemp, &QPushButton::clicked, this, &DesignSettingDlg::clearCache);
    ui->leWidth->setText(QString::number(LocalSetting::getIconWidth()));
    ui->leHeight->setText(QString::number(LocalSetting::getIconHeight()));
    // Checked means hidden; save() stores it the same way round.
    ui->cbShowPic->setChecked(LocalSetting::isIconHidden());
    ui->gbCache->setChecked(LocalSetting::isIconCache());
}

DesignSettingDlg::~DesignSettingDlg()
{
    delete ui;
}

void DesignSettingDlg::save()
{
    // Both sizes are tested before the first setter runs, so a refused one leaves all four
    // settings as they were.
    if (NumberField::refuseUnacceptable({ ui->leHeight, ui->leWidth }))
        return;
    LocalSetting::setIconHeight(NumberField::toInt(ui->leHeight));
    LocalSetting::setIconWidth(NumberField::toInt(ui->leWidth));
    LocalSetting::setIconHidden(ui->cbShowPic->isChecked());
    LocalSetting::setIconCache(ui->gbCache->isChecked());
    accept();
}

void DesignSettingDlg::clearCache()
{
    QDir dir(DesignModel::picCacheDir());
    if (!dir.exists())
        return;
    // Only files directly in the directory go; subdirectories stay.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::remove(entry.absoluteFilePath());
}

void DesignSettingDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
