#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `param_list`: the short value lists of input fields, one row per value, tagged with the fixed
// key of its list. The list model of the value picker, and a single row as a record (id -1: not stored).
class ParamListModel : public QSqlTableModel {
    Q_OBJECT
public:
    // Writes the list's pending edits all or nothing on the transaction road (joined when one is open);
    // a field another user changed since the list read it is refused. why says what failed.
    bool submitAsOne(QString* why);
    // The keys: fixed words of the program, never user text.
    static const char* const NoteKey;
    static const char* const LockKey;
    static const char* const PackageKey;
    static const char* const ManufacturerKey;
    static const char* const CategoryKey;
    static const char* const ProductKey;
    static const char* const MethodKey;
    static const char* const UsageKey;
    static const char* const PayeeKey;

    explicit ParamListModel(QObject* parent);
    explicit ParamListModel(int id = -1);

    bool save();
    static bool remove(int id);
    bool remove();

    // The values of one list, in the order the server returns them.
    static QStringList values(const QString& key);
    static QStringList noteList();
    static QStringList lockList();
    static QStringList packageList();
    // The two lists the lookup table holds that no wizard offers yet.
    static QStringList manufacturerList();
    static QStringList categoryList();
    static QStringList productList();
    static QStringList methodList();
    static QStringList usageList();
    static QStringList payeeList();

    QString key_name;
    QString value_name;
    int id = -1;
};
