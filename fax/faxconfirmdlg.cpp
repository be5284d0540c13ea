#include "faxconfirmdlg.h"

#include "phonebookdlg.h"
#include "phonebookmodel.h"

#include <QPixmap>

FaxConfirmDlg::FaxConfirmDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbOk, &QPushButton::clicked, this, &FaxConfirmDlg::doOk);
    connect(pbButtonLeft, &QPushButton::clicked, this, &FaxConfirmDlg::doButtonLeft);
    connect(pbCustomer, &QPushButton::clicked, this, &FaxConfirmDlg::showCustomer);
}

QString FaxConfirmDlg::customerName(const QString& faxNumber)
{
    return PhoneBookModel::defaultModel()->nameByFax(faxNumber);
}

void FaxConfirmDlg::prepareSend(const QString& faxNumber)
{
    leFaxNum->setText(faxNumber);
    leCustomer->setText(customerName(faxNumber));
    lPic->setPixmap(QPixmap(QStringLiteral(":/tellmor/images/send.png")));
    setWindowTitle(tr("发送传真 ! "));
    pbOk->setText(tr("发送(&S)"));
    pbButtonLeft->setText(tr("存入草稿(&D)"));
    pbCancel->setText(tr("取消(&C)"));
    pbButtonLeft->show();
    m_mode = Send;
}

void FaxConfirmDlg::prepareReceive(const QString& caller)
{
    leFaxNum->setText(caller);
    leCustomer->setText(caller.isEmpty() ? QString() : customerName(caller));
    lPic->setPixmap(QPixmap(QStringLiteral(":/tellmor/images/recv.png")));
    setWindowTitle(tr("接收传真 ! "));
    pbOk->setText(tr("接收"));
    pbCancel->setText(tr("不管他"));
    pbButtonLeft->hide();
    m_mode = Receive;
}

void FaxConfirmDlg::doOk()
{
    m_okPressed = true;
    // A call without caller ID can be answered all the same; only a fax to send needs a number.
    if (m_mode != Receive && leFaxNum->text().isEmpty()) {
        leFaxNum->setStyleSheet(QStringLiteral("background-color: rgb(255, 176, 178);"));
        leFaxNum->setFocus();
        return;
    }
    leFaxNum->setStyleSheet(QString());
    accept();
}

void FaxConfirmDlg::doButtonLeft()
{
    m_okPressed = false;
    accept();
}

void FaxConfirmDlg::showCustomer()
{
    PhoneBookDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    leCustomer->setText(dlg.view->currentName());
    leFaxNum->setText(dlg.view->currentFax());
}
