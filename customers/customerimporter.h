#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// Reads customers from a spreadsheet file of the customer list's columns (name ... note) and
// stores each as a new customer. All or nothing: a file that cannot be read, or a row the
// database refuses, stores none; rows whose name is empty or already taken are left out.
class CustomerImporter {
public:
    struct Result {
        bool ok = false;
        int stored = 0;
        // names already taken (also earlier in the same file)
        QStringList duplicates;
        // rows with cells but no name
        int emptyNames = 0;
        // rows without any value
        int emptyRows = 0;
        // Why nothing was stored, for the user; empty when it worked.
        QString error;
    };

    static Result importFile(const QString& fileName);
    // The same through the connection db (one of the calling thread), telling progress how much
    // of the file has been read, in percent.
    static Result importFile(
        const QString& fileName, QSqlDatabase db, const std::function<void(int percent)>& progress = {});
    // The message for the user.
    static QString report(const Result& result);
};
