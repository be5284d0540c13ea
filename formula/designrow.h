#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// The fields of one row of table `design` that a design tile shows, runs and edits.
struct DesignRow {
    int id = -1;
    QString name;
    QString script;
    QString scriptExt;
    QByteArray picture;
    QString tag;
    double priority = 0;
    QString group;

    // Reads the row of that id; a missing row leaves the fields empty. False when none was read.
    bool load(int designId);
    // The statement that reads the rows of those designs, each as `id` followed by the columns load reads: for a
    // reader elsewhere (a list's own thread), which hands back its values to fromValues.
    static QString rowsStatement(const QList<int>& ids);
    // One row of rowsStatement's values, starting at its `id`.
    static DesignRow fromValues(const QVariant* values);
    // Each writes its own columns of the stored row; false when the statement failed or the row is gone.
    bool saveScripts() const;
    bool saveTag() const;
    bool savePriority() const;

    // The cached picture file of a design: <program folder>/design/pic/<id>.png.
    static QString picFilePath(int designId);
    QString picFilePath() const { return picFilePath(id); }
    void removePicFile() const;
};
