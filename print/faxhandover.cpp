/*
 * Makes a fax PDF in a temporary file and passes it to the object's own sendFaxFile, while the
 * button itself comes from an installed factory.
 */
#include "faxhandover.h"

#include "printspool.h"
#include "programdir.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QTemporaryFile>

namespace {
FaxHandOver::Factory& installed()
{
    static FaxHandOver::Factory factory;
    return factory;
}
}

void FaxHandOver::setButtonFactory(const Factory& factory)
{
    installed() = factory;
}

// Returns null until a factory is installed, so callers must test the result.
FaxHandOver* FaxHandOver::createButton(QWidget* parent)
{
    return installed() ? installed()(parent) : nullptr;
}

void FaxHandOver::sendPdf(
    QWidget* window, const QString& faxNumber, const std::function<QByteArray()>& makePdf, std::function<void()> taken)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showExtMessage(QCoreApplication::translate("FaxHandOver", "正在生成传真文件 ..."));
    QTemporaryFile file(scratchDir() + QStringLiteral("/_faxtmp_XXXXXX.pdf"));
    // The file must outlive this function for the sending, so automatic removal is off and the
    // failure branch deletes it itself.
    file.setAutoRemove(false);
    const QByteArray pdf = makePdf();
    // An empty PDF counts as failure and is not written.
    const bool ok = !pdf.isEmpty() && PrintSpool::writePrivate(file, pdf);
    file.close();
    QApplication::restoreOverrideCursor();
    showExtMessage(QString());
    if (!ok) {
        file.remove();
        XInfoDlg::information(window, QCoreApplication::translate("FaxHandOver", "传真"),
            QCoreApplication::translate("FaxHandOver", "无法生成传真文件 %1").arg(file.fileName()));
        return;
    }
    sendFaxFile(faxNumber, file.fileName(), std::move(taken));
}
