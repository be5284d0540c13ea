#include "modemsetdlg.h"

#include "editguard.h"
#include "faxconfig.h"
#include "faxengine.h"
#include "faxserverclient.h"
#include "numberfield.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include <memory>

ModemSetDlg::ModemSetDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    leServerPort->setValidator(new NumberField::WholeValidator(1, 65535, leServerPort));
    showConfig();
    gbParam->hide();
    connect(pbOk, &QPushButton::clicked, this, &ModemSetDlg::saveConfig);
    connect(tbShowParam, &QToolButton::clicked, this, &ModemSetDlg::showParam);
    connect(pbTestServer, &QPushButton::clicked, this, &ModemSetDlg::testServer);
    cbServerModem->lineEdit()->setPlaceholderText(tr("任意"));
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
    gbServer->setChecked(config.useServer());
    leServerHost->setText(config.serverHost);
    leServerPort->setText(QString::number(config.serverPort));
    leServerUser->setText(config.serverUser);
    leServerPassword->setText(config.serverPassword);
    cbServerModem->setEditText(config.serverModem);
}

void ModemSetDlg::testServer()
{
    if (NumberField::refuseUnacceptable({ leServerPort }))
        return;
    pbTestServer->setEnabled(false);
    lbServerState->setText(tr("正在连接传真服务器..."));
    const QString host = leServerHost->text().trimmed();
    const int port = NumberField::toInt(leServerPort);
    const QString user = leServerUser->text().trimmed();
    const QString password = leServerPassword->text();
    struct Answer {
        bool ok = false;
        QString error;
        QStringList modems;
    };
    auto answer = std::make_shared<Answer>();
    QThread* worker = QThread::create([=] {
        FaxServerClient client;
        client.setTimeout(5000);
        answer->ok = client.connectTo(host, port, user, password) && client.modems(&answer->modems);
        answer->error = client.error();
    });
    // The thread outlives a dialog closed meanwhile; its answer then goes nowhere.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, answer] {
        pbTestServer->setEnabled(true);
        if (!answer->ok) {
            lbServerState->setText(answer->error);
            emit serverTested(false);
            return;
        }
        const QString typed = cbServerModem->currentText();
        cbServerModem->clear();
        for (const QString& m : answer->modems)
            cbServerModem->addItem(m.section(QLatin1Char(':'), 0, 0));
        cbServerModem->setEditText(typed);
        lbServerState->setText(answer->modems.isEmpty()
                ? tr("连接成功,但传真服务器没有可用的调制解调器")
                : tr("连接成功,调制解调器: %1").arg(answer->modems.join(QStringLiteral("; "))));
        emit serverTested(true);
    });
    worker->start();
}

void ModemSetDlg::saveConfig()
{
    // A port typed with a letter or beyond the range is refused, never stored as another port.
    if (NumberField::refuseUnacceptable({ leServerPort }))
        return;
    FaxConfig config;
    config.port = cbPort->currentText();
    config.initString = leInitParam->text();
    config.faxClass.clear();
    for (const auto& b : classButtons())
        if (b.first->isChecked())
            config.faxClass = b.second;
    config.engine = gbServer->isChecked() ? QStringLiteral("server") : QString();
    config.serverHost = leServerHost->text().trimmed();
    config.serverPort = NumberField::toInt(leServerPort);
    config.serverUser = leServerUser->text().trimmed();
    config.serverPassword = leServerPassword->text();
    config.serverModem = cbServerModem->currentText().trimmed();
    // An empty port would be stored as none and read back as the usual one.
    if (gbServer->isChecked()
        && (config.serverHost.isEmpty() || leServerPort->text().trimmed().isEmpty() || config.serverUser.isEmpty())) {
        QMessageBox::warning(this, tr("提示"), tr("请填写传真服务器的地址、端口和用户名"));
        return;
    }
    if (!config.save()) {
        QMessageBox::warning(this, tr("提示"), tr("无法保存设备参数: %1").arg(FaxConfig::filePath()));
        return;
    }
    QString error;
    // The fax server needs no port of this machine.
    if (!config.useServer() && !FaxEngine::preparePort(config.enginePort(), &error)) {
        QMessageBox::warning(this, tr("提示"), tr("设备参数已保存, 但端口不可用: %1").arg(error));
        return;
    }
    accept();
}

void ModemSetDlg::showParam(bool show)
{
    gbParam->setVisible(show);
}

void ModemSetDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
