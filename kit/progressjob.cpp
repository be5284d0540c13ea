#include "progressjob.h"

#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>

namespace {
// Keeps the dialog shown while its job runs: a close asks the job to stop, as the 取消 button does.
class CloseToCancel : public QObject {
public:
    explicit CloseToCancel(QProgressDialog* dialog)
        : QObject(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        event->ignore();
        emit static_cast<QProgressDialog*>(watched)->canceled();
        return true;
    }
};
}

bool runWithProgress(QWidget* parent, const QString& label, const std::function<bool(const ProgressReport&)>& work,
    Qt::WindowModality modality, const std::function<void()>& cancel)
{
    QProgressDialog dialog(label, cancel ? QObject::tr("取消") : QString(), 0, 100, parent);
    dialog.setObjectName(QStringLiteral("progressJob"));
    dialog.setWindowTitle(QObject::tr("请稍后..."));
    dialog.setWindowModality(modality);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    if (cancel) {
        // The toolkit's own answer hides the dialog at once; it stays until the job has ended.
        QObject::disconnect(&dialog, &QProgressDialog::canceled, nullptr, nullptr);
        new CloseToCancel(&dialog);
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&dialog, &cancel] {
            if (QPushButton* button = dialog.findChild<QPushButton*>())
                button->setEnabled(false);
            cancel();
        });
    }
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

void endProgressDialog(QProgressDialog* dialog)
{
    if (!dialog)
        return;
    // Nothing it says from here on reaches the run it stood for.
    QObject::disconnect(dialog, &QProgressDialog::canceled, nullptr, nullptr);
    // reset() stops the show delay; with the dialog's own closing off it does not hide it.
    dialog->reset();
    dialog->hide();
    dialog->deleteLater();
}

namespace {
OwnConnectionRoad& ownConnectionRoad()
{
    static OwnConnectionRoad road;
    return road;
}
}

void setOwnConnectionRoad(const OwnConnectionRoad& road)
{
    ownConnectionRoad() = road;
}

namespace {
KeptConnectionRoad& keptConnectionRoad()
{
    static KeptConnectionRoad road;
    return road;
}
}

void setKeptConnectionRoad(const KeptConnectionRoad& road)
{
    keptConnectionRoad() = road;
}

bool openOwnConnection(const QString& programConnection, const QString& name)
{
    const KeptConnectionRoad road = keptConnectionRoad();
    if (!road) {
        qWarning("no connection for the reader: the database layer is not loaded");
        return false;
    }
    return road(programConnection, name);
}

bool runWithConnection(
    QWidget* parent, const QString& label, const std::function<bool(QSqlDatabase& db, const ProgressReport&)>& work)
{
    const OwnConnectionRoad road = ownConnectionRoad();
    if (!road) {
        qWarning("no connection for the job: the database layer is not loaded");
        return false;
    }
    const QString program = QSqlDatabase::database().connectionName();
    return runWithProgress(parent, label, [&](const ProgressReport& report) {
        return road(program, [&](QSqlDatabase& db) { return work(db, report); });
    });
}

namespace {
IdleEndRoad& idleEndRoad()
{
    static IdleEndRoad road;
    return road;
}
}

void setIdleEndRoad(const IdleEndRoad& road)
{
    idleEndRoad() = road;
}

bool endedWhileIdle(const QSqlDatabase& db)
{
    const IdleEndRoad road = idleEndRoad();
    return road && road(db);
}
