#include "settingdlg.h"

#include "abstractparammodel.h"
#include "ui_settingdlg.h"
#include "xinfodlg.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>

#include <cmath>

namespace workshop {

namespace {
    // The program's numbers are read the way their validators and texts are written.
    QLocale numberLocale()
    {
        return QLocale(QLocale::Chinese, QLocale::China);
    }
}

SettingDlg::SettingDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SettingDlg)
{
    ui->setupUi(this);
    auto* lines = new QIntValidator(this);
    auto* minutes = new QDoubleValidator(this);
    lines->setLocale(numberLocale());
    minutes->setLocale(numberLocale());
    ui->leLineNum->setValidator(lines);
    ui->leRefreshTime->setValidator(minutes);
    loadParams();
    connect(ui->pbSave, &QPushButton::clicked, this, &SettingDlg::save);
}

SettingDlg::~SettingDlg()
{
    delete ui;
}

void SettingDlg::loadParams()
{
    ScreenParamModel params;
    ui->leLineNum->setText(QString::number(params.getInt(QStringLiteral("line_count"), 0)));
    ui->leRefreshTime->setText(
        QString::number(static_cast<qlonglong>(std::trunc(params.getDouble(QStringLiteral("time_interval "), 0.0)))));
    ui->cbFontSize->setEditText(QString::number(params.getInt(QStringLiteral("font_size"), 0)));
}

int SettingDlg::fontSize() const
{
    return numberLocale().toInt(ui->cbFontSize->currentText().trimmed());
}

void SettingDlg::save()
{
    ScreenParamModel params;
    const QLocale locale = numberLocale();
    const bool stored = params.setInt(QStringLiteral("line_count"), locale.toInt(ui->leLineNum->text().trimmed()))
        && params.setDouble(
            QStringLiteral("time_interval "), std::trunc(locale.toDouble(ui->leRefreshTime->text().trimmed())))
        && params.setInt(QStringLiteral("font_size"), fontSize());
    if (!stored) {
        XInfoDlg::information(this, tr("提示"), tr("参数没有保存：无法写入数据库。"));
        return;
    }
    accept();
}

} // namespace workshop
