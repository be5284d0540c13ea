#include "faxendnotice.h"

#include "faxthread.h"
#include "faxwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {
QPointer<QMessageBox>& notice()
{
    static QPointer<QMessageBox> box;
    return box;
}

bool windowTells(bool done)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const auto* window = qobject_cast<FaxWindow*>(w);
        if (window && window->followsDevice() && (window->isVisible() || !done))
            return true;
    }
    return false;
}

void tell(bool done, const QString& text)
{
    if (windowTells(done))
        return;
    QPointer<QMessageBox>& box = notice();
    if (box) {
        box->setText(box->text() + QLatin1Char('\n') + text);
    } else {
        box = new QMessageBox(
            QMessageBox::Information, QApplication::translate("FaxEndNotice", "传真发送结果"), text, QMessageBox::Ok);
        box->setObjectName(QStringLiteral("faxEndNotice"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
    }
    box->show();
    box->raise();
}
}

void FaxEndNotice::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(FaxThread::instance(), &FaxThread::faxSendEnded, qApp,
        [](int, bool done, const QString& text) { tell(done, text); });
}

QMessageBox* FaxEndNotice::current()
{
    return notice();
}
