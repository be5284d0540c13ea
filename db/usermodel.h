#pragma once

#include <QSqlTableModel>
#include <QStringList>

// Accounts of table `user`: the list model of the user list, and a single account record.
// The password column holds a salted hash.
class QWidget;

class UserModel : public QSqlTableModel {
    Q_OBJECT
public:
    // The list model of every account.
    explicit UserModel(QObject* parent);
    // The account with that row id (empty when there is none).
    explicit UserModel(int id);
    // The account of that user name (id -1 when there is none).
    explicit UserModel(const QString& name);
    ~UserModel() override;

    // Forgets the loaded account: id -1, empty texts, no privileges.
    void clearAccount();
    // Forgets the loaded account, then loads the first account of exactly that name.
    void loadByName(const QString& name);
    // Whether typed is the account's password. An account whose password is still stored in
    // clear text (an older database) is accepted when it matches, and its password is hashed.
    bool checkPassword(const QString& typed);
    // Sets the password to be stored (as a salted hash) by the next save.
    void setPlainPassword(const QString& plain);
    bool save();
    bool remove();
    static bool remove(int id);

    bool isSuperUser() const;
    void loadPrivileges();
    // Whether the account may take the action of that privilege name.
    bool hasPrivilege(const QString& name);
    // True when this account holds the privilege; otherwise the user is told text in the framework's
    // standard "提示" message box and false is returned.
    bool checkPrivilege(QWidget* parent, const QString& name, const QString& text);

    // Makes the account of exactly that name (case and blanks count) the loaded one when the password is
    // its password; otherwise nobody is loaded and false is returned.
    bool login(const QString& name, const QString& password);
    // A record of that name that holds no account and no privilege (the demonstration login).
    void loginWithoutAccount(const QString& name);

    // The logged-in account, one record for the whole process.
    static UserModel* currentUser();
    // The built-in super-user, who holds every privilege and can't be deleted.
    static QString superUserName();

    QString username;
    QString password;
    int pri = -1;
    QString role;
    int id = -1;
    QStringList privileges;
};

UserModel* currentUser();
