#include "designsettingdlg.h"
#include "ui_designsettingdlg.h"

#include "designmodel.h"
#include "localsetting.h"

#include <QDir>
#include <QFileInfo>

DesignSettingDlg::DesignSettingDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DesignSettingDlg)
{
    ui->setupUi(this);
    connect(ui->pbSave, &QPushButton::clicked, this, &DesignSettingDlg::save);
    connect(ui->pbClearTemp, &QPushButton::clicked, this, &DesignSettingDlg::clearCache);
    ui->leWidth->setText(QString::number(LocalSetting::getIconWidth()));
    ui->leHeight->setText(QString::number(LocalSetting::getIconHeight()));
    ui->cbShowPic->setChecked(LocalSetting::isIconHidden());
    ui->gbCache->setChecked(LocalSetting::isIconCache());
}

DesignSettingDlg::~DesignSettingDlg()
{
    delete ui;
}

void DesignSettingDlg::save()
{
    LocalSetting::setIconHeight(ui->leHeight->text().toInt());
    LocalSetting::setIconWidth(ui->leWidth->text().toInt());
    LocalSetting::setIconHidden(ui->cbShowPic->isChecked());
    LocalSetting::setIconCache(ui->gbCache->isChecked());
    accept();
}

void DesignSettingDlg::clearCache()
{
    QDir dir(DesignModel::picCacheDir());
    if (!dir.exists())
        return;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::remove(entry.absoluteFilePath());
}
