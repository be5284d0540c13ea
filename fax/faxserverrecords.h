#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the office keeps of its fax server in the shared database, on a connection the caller names (the
// device thread files on a connection of its own): the jobs workstations queued there, followed until the
// server ends them (`fax_server_job`), and the received faxes some workstation filed or refused
// (`fax_server_received`), so that each is filed once whichever workstation meets it first.
class FaxServerRecords {
public:
    struct Job {
        QString job;
        QString number;
        int messageId = -1;
        bool draftOnFailure = false;
    };
    enum class Outcome { Done, Gone, Failed };

    explicit FaxServerRecords(const QString& connection, const QString& server);

    // Keeps a job just queued with the fax it sends.
    bool addJob(const Job& job, const QString& file, QString* error);
    // The jobs kept for this server; empty when they cannot be read.
    QList<Job> jobs() const;
    bool job(const QString& id, Job* out) const;
    // Ends a kept job in one transaction: the row is taken (Gone when another workstation ended it first), its
    // fax written to a scratch file, handed to file (which files it on the same connection, joining the
    // transaction) and the row removed; all or nothing.
    Outcome finishJob(const QString& id,
        const std::function<bool(const Job&, const QString& file, QString* error)>& file, QString* error);

    // Runs work on a kept job in one transaction with the job's row locked, so that a job's news never lands
    // after its end: Gone (work not run) when some workstation ended the job first.
    Outcome updateJob(const QString& id, const std::function<bool(const Job&, QString* error)>& work, QString* error);

    // The received faxes taken already.
    QStringList takenFaxes() const;
    bool isTaken(const QString& file) const;
    // Takes a received fax in one transaction with what files it (which may be empty: a refusal): Gone when
    // another workstation took it first.
    Outcome takeReceived(
        const QString& file, bool filed, const std::function<bool(QString* error)>& store, QString* error);

private:
    // Locks the job's row in the open transaction: Gone when there is none.
    Outcome lockJob(const QString& id, Job* job, int* row, QByteArray* data, QString* error) const;

    QString m_connection;
    QString m_server;
};
