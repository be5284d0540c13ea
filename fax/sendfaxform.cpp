#include "sendfaxform.h"

#include "editguard.h"
#include "faxfile.h"
#include "filelimit.h"
#include "messagemodel.h"
#include "phonebookdlg.h"
#include "programdir.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QThread>

namespace {
// Runs work on a thread of its own while the window's events go on, and returns once it is done.
void runOffGuiThread(const std::function<void()>& work)
{
    QEventLoop loop;
    QThread* thread = QThread::create(work);
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
}
}

SendFaxForm::SendFaxForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    connect(tbBrowse, &QToolButton::clicked, this, &SendFaxForm::browsePhoneBook);
    connect(pbSave, &QPushButton::clicked, this, &SendFaxForm::save);
    connect(lPreview, &FaxLabel::sBrowse, this, &SendFaxForm::browseFaxFile);
}

void SendFaxForm::clearForm()
{
    lPreview->clearFax(tr("单击选择要传真的文件!"));
    if (!m_faxFile.isEmpty())
        QFile::remove(m_faxFile);
    m_faxFile.clear();
    leNote->clear();
    leFaxNumber->clear();
    leCustomer->clear();
    m_messageId = -1;
}

void SendFaxForm::loadMessage(int id)
{
    clearForm();
    const MessageModel message(id);
    leFaxNumber->setText(message.fax_num);
    leCustomer->setText(message.customer);
    leNote->setText(message.note);
    lPreview->showFax(message.fax_file);
    m_messageId = id;
}

void SendFaxForm::browsePhoneBook()
{
    if (!m_phoneBook) {
        m_phoneBook = new PhoneBookDlg(this);
        connect(m_phoneBook, &PhoneBookDlg::faxSelected, this, &SendFaxForm::fillFaxInfo);
    }
    m_phoneBook->show();
}

void SendFaxForm::fillFaxInfo(const QString& fax, const QString& name)
{
    leFaxNumber->setText(fax);
    leCustomer->setText(name);
}

void SendFaxForm::browseFaxFile()
{
    QSettings settings(QStringLiteral("korvel"), QStringLiteral("tellmor"));
    const QString last = settings.value(QStringLiteral("last_path")).toString();
    const QString path
        = QFileDialog::getOpenFileName(this, tr("提示"), last, tr("文件 (*.png *.jpg *.bmp *.tif *.tiff *.pdf)"));
    if (path.isEmpty())
        return;
    settings.setValue(QStringLiteral("last_path"), QFileInfo(path).absoluteFilePath());
    chooseFile(path);
}

bool SendFaxForm::chooseFile(const QString& path)
{
    const QString dir = scratchDir();
    const QString target = dir + QStringLiteral("/sendfax-%1.tif").arg(quintptr(this), 0, 16);
    QString error;
    bool ok = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runOffGuiThread([&] { ok = makeFaxFile(path, target, &error); });
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // Never an older file in place of the one that failed.
        lPreview->clearFax(tr("单击选择要传真的文件!"));
        m_faxFile.clear();
        QFile::remove(target);
        QMessageBox::warning(this, tr("提示"), error);
        return false;
    }
    m_faxFile = target;
    lPreview->showFile(target);
    return true;
}

void SendFaxForm::save()
{
    // Saved by Enter in a field too: what went wrong is told once that key is done.
    MessageModel message(m_messageId);
    const bool editing = m_messageId > 0;
    if (!editing && m_faxFile.isEmpty()) {
        XInfoDlg::informationLater(this, tr("提示"), tr("请选择要传真的文件!"));
        return;
    }
    message.fax_num = leFaxNumber->text().left(MessageModel::kFaxNumLength);
    message.customer = leCustomer->text();
    message.note = leNote->text();
    message.finish_time = QDateTime::currentDateTime();
    if (!editing) {
        message.is_trash = QStringLiteral("no");
        message.message_type = MessageModel::outboxType();
    }
    // A new picture gets a new name: no file a message uses is ever overwritten.
    QString name;
    QByteArray bytes;
    if (!m_faxFile.isEmpty()) {
        QString error;
        name = convertToFaxTiff(m_faxFile, &error);
        QFile file(faxFilePath(name));
        if (name.isEmpty() || !file.open(QIODevice::ReadOnly) || (bytes = file.readAll()).isEmpty()) {
            if (!name.isEmpty())
                QFile::remove(faxFilePath(name));
            XInfoDlg::informationLater(this, tr("提示"), tr("保存出错!") + QLatin1Char('\n') + error);
            return;
        }
        if (!FileLimit::fits(bytes.size(), &error)) {
            QFile::remove(faxFilePath(name));
            XInfoDlg::informationLater(this, tr("提示"), error);
            return;
        }
        message.fax_file = name;
    }
    if (!message.saveWithFile(name, bytes)) {
        if (!name.isEmpty())
            QFile::remove(faxFilePath(name));
        XInfoDlg::informationLater(this, tr("提示"), tr("保存出错!"));
        return;
    }
    QFile::remove(m_faxFile);
    m_faxFile.clear();
    emit sSaved();
    accept();
}

void SendFaxForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
