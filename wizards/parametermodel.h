#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `parameter`: the shared key/value parameters, as the raw editor shows them.
// The list model of its views, and a single row as a record (id -1: not stored).
class ParameterModel : public QSqlTableModel {
    Q_OBJECT
public:
    // Writes the list's pending edits all or nothing on the transaction road (joined when one is open);
    // a field another user changed since the list read it is refused. why says what failed.
    bool submitAsOne(QString* why);
    explicit ParameterModel(QObject* parent);
    explicit ParameterModel(int id = -1);

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();

    QString pname;
    QString pvalue;
    int id = -1;
};
