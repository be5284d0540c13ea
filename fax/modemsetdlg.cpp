#include "modemsetdlg.h"

#include "faxconfig.h"
#include "faxengine.h"

#include <QMessageBox>

ModemSetDlg::ModemSetDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    showConfig();
    gbParam->hide();
    connect(pbOk, &QPushButton::clicked, this, &ModemSetDlg::saveConfig);
    connect(tbShowParam, &QToolButton::clicked, this, &ModemSetDlg::showParam);
}

QList<QPair<QRadioButton*, QString>> ModemSetDlg::classButtons() const
{
    return { { rbClass1, QStringLiteral("class1") }, { rbClass10, QStringLiteral("class10") },
        { rbClass2, QStringLiteral("class2") }, { rbClass20, QStringLiteral("class20") },
        { rbClass21, QStringLiteral("class21") } };
}

void ModemSetDlg::showConfig()
{
    const FaxConfig config;
    // A typed port that is none of the items shows as it was stored.
    const int index = cbPort->findText(config.port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        cbPort->setCurrentIndex(index);
    else
        cbPort->setEditText(config.port);
    leInitParam->setText(config.initString);
    for (const auto& b : classButtons())
        if (b.second == config.faxClass)
            b.first->setChecked(true);
}

void ModemSetDlg::saveConfig()
{
    FaxConfig config;
    config.port = cbPort->currentText();
    config.initString = leInitParam->text();
    config.faxClass.clear();
    for (const auto& b : classButtons())
        if (b.first->isChecked())
            config.faxClass = b.second;
    if (!config.save()) {
        QMessageBox::warning(this, tr("提示"), tr("无法保存设备参数: %1").arg(FaxConfig::filePath()));
        return;
    }
    QString error;
    if (!FaxEngine::preparePort(config.enginePort(), &error)) {
        QMessageBox::warning(this, tr("提示"), tr("设备参数已保存, 但端口不可用: %1").arg(error));
        return;
    }
    accept();
}

void ModemSetDlg::showParam(bool show)
{
    gbParam->setVisible(show);
}
