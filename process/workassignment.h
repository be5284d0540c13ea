#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// Steps handed to workers in one batch: each step gets its work log row (its one row, made or
// reused) and the group's worker, and is marked assigned, all in one transaction.
class WorkAssignment {
public:
    struct Row {
        int stepItemId = 0;
        QString orderCode;
        QString customer;
        QString product;
        QString productCode;
        QString size;
        QString color;
        double price = 0;
        double quantity = 0;
        double money = 0;
        QString note;
        // The step's status and worker when it was listed; a step assigned elsewhere since then (to anyone
        // else, also when it was listed as assigned) is not taken over.
        QString listedStatus;
        QString listedWorker;
    };
    struct Group {
        QString worker;
        QString step;
        QList<Row> rows;
    };

    // How one step is given to a worker (step id, worker); giveStep when none is named.
    using GiveStep = std::function<bool(int, const QString&)>;
    // Writes the groups with that assign date. A step listed in several groups goes to the last one; each
    // step is given to its group's worker through give. Nothing is written when anything fails; error then
    // says what, for the user. A deadlock with another workstation's batch is run again.
    static bool save(const QList<Group>& groups, const QDate& assignDate, QString* error, const GiveStep& give = {});
    // Gives the step to the worker and marks it assigned, as its own record; false when the step is gone,
    // the worker has no name or the save failed.
    static bool giveStep(const QString& worker, int stepItemId);

private:
    static bool saveOnce(const QList<Group>& groups, const QDate& assignDate, QString* error, const GiveStep& give);
};
