/*
 * Fills three fields from the stored screen parameters when the dialog is built and writes them
 * back on save. Both directions use a short-lived parameter model, while validators sharing one
 * locale limit what can be typed. The dialog is accepted only after all three writes succeed, and
 * closing it by reject() asks the edit guard first.
 */
#include "settingdlg.h"

#include "abstractparammodel.h"
#include "editguard.h"
#include "numberfield.h"
#include "ui_settingdlg.h"
#include "xinfodlg.h"

#include <QLineEdit>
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
    m_edits = new EditGuard(this);
    auto* lines = new NumberField::WholeValidator(this);
    auto* minutes = new NumberField::DecimalValidator(this);
    lines->setLocale(numberLocale());
    minutes->setLocale(numberLocale());
    ui->leLineNum->setValidator(lines);
    ui->leRefreshTime->setValidator(minutes);
    auto* points = new NumberField::WholeValidator(this);
    points->setLocale(numberLocale());
    ui->cbFontSize->setValidator(points);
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
    // Minutes are cut toward zero, so a stored 2.7 shows as 2; the integer type keeps a decimal
    // point or exponent out of the text. The key ends in a space here and in save(), and the two
    // must stay alike.
    ui->leRefreshTime->setText(
        QString::number(static_cast<qlonglong>(std::trunc(params.getDouble(QStringLiteral("time_interval "), 0.0)))));
    ui->cbFontSize->setEditText(QString::number(params.getInt(QStringLiteral("font_size"), 0)));
}

int SettingDlg::fontSize() const
{
    // Reads the combo box's text, so a size typed by hand counts as well as a listed one.
    return NumberField::toInt(ui->cbFontSize->lineEdit());
}

void SettingDlg::save()
{
    // A word in a number field is refused naming the field, never stored as 0.
    if (NumberField::refuseUnacceptable({ ui->leLineNum, ui->leRefreshTime, ui->cbFontSize->lineEdit() }))
        return;
    ScreenParamModel params;
    // The chain stops at the first write that fails, and the later parameters are then not tried.
    const bool stored = params.setInt(QStringLiteral("line_count"), NumberField::toInt(ui->leLineNum))
        && params.setDouble(QStringLiteral("time_interval "), std::trunc(NumberField::toDouble(ui->leRefreshTime)))
        && params.setInt(QStringLiteral("font_size"), fontSize());
    if (!stored) {
        // The dialog stays open with the typed values, so saving can be tried again.
        XInfoDlg::information(this, tr("提示"), tr("参数没有保存：无法写入数据库。"));
        return;
    }
    accept();
}

void SettingDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}

} // namespace workshop
