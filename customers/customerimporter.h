#pragma once

#include <QString>
#include <QStringList>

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
        int emptyNames = 0;
    };

    static Result importFile(const QString& fileName);
    // The message for the user.
    static QString report(const Result& result);
};
