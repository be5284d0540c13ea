#pragma once

#include <QSqlTableModel>
#include <QString>

// Table `quick_desc`: canned processing descriptions of order lines.
// The list model of its views, and a single row as a record (id -1: not stored).
class QuickDescModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit QuickDescModel(QObject* parent);
    explicit QuickDescModel(int id = -1);

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();

    QString desc;
    int id = -1;
};
