#pragma once

#include <QCoreApplication>
#include <QString>

// The two places of every report template: its row in the shared table `report` and its local file in the
// program folder's "reports" folder. A name becomes a file name only when it is safe, every path is checked
// to lie inside "reports", and a change of both (add, rename, delete) leaves both as they were when a step
// fails. No window: the results say what happened and the windows word it.
class ReportStore {
    Q_DECLARE_TR_FUNCTIONS(ReportStore)
public:
    enum Result {
        Ok,
        // the name cannot be a file name (see nameError)
        BadName,
        // another template already has the name (compared as the database compares)
        Exists,
        // the source or local file cannot be read
        NoFile,
        // the source or local file holds no text
        EmptyFile,
        // a local file cannot be written, renamed or removed
        FileError,
        // the template's row is not there (any more)
        NoRow,
        DatabaseError,
    };

    // The program folder's "reports" folder.
    static QString reportsDir();
    // Why the name cannot be a template's name, or empty when it can.
    static QString nameError(const QString& name);
    // The local file of a name: "reports/" + name, with ".xml" appended unless the name ends in "xml" after
    // its last dot (case-sensitive). Empty for a name that is not safe as a file name.
    static QString reportFilePath(const QString& name);
    // Whether the path names a file directly inside the "reports" folder.
    static bool insideReports(const QString& path);
    // The template name a path's file stands for: the file name up to its first dot.
    static QString baseName(const QString& path);

    // The whole text of a file as UTF-8; false when it cannot be opened.
    static bool readFile(const QString& path, QString* text);

    // Writes the row's text of the template into its local file (replacing it whole or not at all); with
    // overwrite off an existing file is left alone.
    static Result download(const QString& name, bool overwrite);
    // Writes the local file's text into the template's row.
    static Result upload(const QString& name);
    // A new template of that name with the text of the source file: its row and its local file. Its root is marked
    // with what it prints (subjectOf); a template that reads no table prints the subject, when one is given.
    static Result add(
        const QString& name, const QString& sourcePath, int* newId = nullptr, const QString& subject = QString());
    // What a template prints ("order", "sale"): the one place a template's kind is decided, for every road it comes
    // by. It is told by what its queries read: the sales ("sale" or "sale_item"), or else the order list's; a
    // template that reads no table prints what its root's prints="…" says, or the order list's.
    static QString subjectOf(const QString& templateText);
    // The text with its root saying it prints the subject, in place of what it said.
    static QString withSubject(const QString& templateText, const QString& subject);
    // Renames the template of that row and its local file.
    static Result rename(int id, const QString& newName);
    // Deletes the template of that row and its local file.
    static Result remove(int id);

    // The last failure in words (with the database's or file system's text), for the detail of a message.
    static QString lastError();

private:
    static Result fail(Result result, const QString& why);
};
