/*
 * Turns the keyring's asynchronous jobs into calls that return a result, by running a local event
 * loop until the job answers or five seconds pass. A failed or late read gives the same empty text
 * as a missing secret.
 */
#include "secretstore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
// Keyring calls answer asynchronously; the settings calls that use them are synchronous. A job
// deletes itself when it finishes, also when it answers after we stopped waiting.
bool runJob(QKeychain::Job* job, QString* text = nullptr)
{
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    // The loop is the receiver, so once it is gone a late answer finds no handler and cannot touch
    // these locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        ok = done->error() == QKeychain::NoError;
        if (ok && text)
            *text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        else if (done->error() != QKeychain::EntryNotFound)
            qWarning("keyring: %s", qPrintable(done->errorString()));
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    // start() may answer at once; a quit() before exec() is lost, and the loop would then run
    // until the timeout.
    if (!finished)
        loop.exec();
    if (!finished)
        qWarning("keyring did not answer");
    return ok;
}
}

QString SecretStore::read(const QString& service, const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    QString text;
    return runJob(job, &text) ? text : QString();
}

bool SecretStore::write(const QString& service, const QString& key, const QString& secret)
{
    if (secret.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        runJob(job);
        return true;
    }
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job);
}
