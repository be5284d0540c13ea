#include "progressjob.h"

#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
std::function<bool(const QSqlDatabase&)>& jobSessionSetup()
{
    static std::function<bool(const QSqlDatabase&)> setup;
    return setup;
}
}

void setJobSessionSetup(const std::function<bool(const QSqlDatabase&)>& setup)
{
    jobSessionSetup() = setup;
}

bool openOwnConnection(const QString& programConnection, const QString& name)
{
    const std::function<bool(const QSqlDatabase&)> setup = jobSessionSetup();
    QSqlDatabase db = QSqlDatabase::cloneDatabase(programConnection, name);
    if (!db.open()) {
        qWarning("no connection for the job: %s", qPrintable(db.lastError().text()));
        return false;
    }
    if (setup && !setup(db)) {
        qWarning("no session settings for the job's connection");
        return false;
    }
    return true;
}

bool withOwnConnection(const QString& programConnection, const std::function<bool(QSqlDatabase& db)>& work)
{
    const QString name = QStringLiteral("job-%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
    bool result = false;
    if (openOwnConnection(programConnection, name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        result = work(db);
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

bool runWithConnection(
    QWidget* parent, const QString& label, const std::function<bool(QSqlDatabase& db, const ProgressReport&)>& work)
{
    const QString program = QSqlDatabase::database().connectionName();
    return runWithProgress(parent, label, [&](const ProgressReport& report) {
        return withOwnConnection(program, [&](QSqlDatabase& db) { return work(db, report); });
    });
}
