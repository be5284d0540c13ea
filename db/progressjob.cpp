#include "progressjob.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

bool runWithProgress(QWidget* parent, const QString& label, const std::function<bool(const ProgressReport&)>& work)
{
    QProgressDialog dialog(label, QString(), 0, 100, parent);
    dialog.setObjectName(QStringLiteral("progressJob"));
    dialog.setWindowTitle(QObject::tr("请稍后..."));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    dialog.show();

    bool result = false;
    QProgressDialog* shown = &dialog;
    // Called on the job's thread; the dialog is set on its own thread. The dialog outlives the
    // thread, and reports still queued when it goes are dropped with it.
    const ProgressReport report = [shown](int percent) {
        QMetaObject::invokeMethod(
            shown, [shown, percent] { shown->setValue(percent); }, Qt::QueuedConnection);
    };
    QThread* thread = QThread::create([&result, &work, &report] { result = work(report); });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    return result;
}
