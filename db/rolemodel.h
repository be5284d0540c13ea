#pragma once

#include <QSqlTableModel>
#include <QStringList>

// Roles of table `role`: the list model of the role list, and a single role record with the
// privilege names granted to it.
class RoleModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit RoleModel(QObject* parent);
    // The role with that id; an empty record with id -1 for a negative id.
    explicit RoleModel(int id);
    // The first role of that name; id -1 when there is none.
    explicit RoleModel(const QString& name);
    ~RoleModel() override;

    void load(int id);
    // Writes name and note, then makes the role's privilege set exactly privileges(). False when
    // the role or one of its names could not be stored (the role then keeps its stored set).
    bool save();
    bool remove();
    static bool remove(int id);

    // The role's privilege names, read from the store while the list is empty.
    QStringList privileges();
    void setPrivileges(const QStringList& names);

    static int idByName(const QString& name);
    // Every role name, in table order; empty when the query fails. The item model has a virtual
    // roleNames() of its own (its data roles, reached through the model's base class): the defaulted
    // tag lets RoleModel::roleNames() name this list beside it.
    struct AllRoles { };
    static QStringList roleNames(AllRoles = AllRoles());
    static QStringList names();

    QString role;
    QString note;
    int id = -1;

private:
    QStringList m_privileges;
};
