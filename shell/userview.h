#pragma once

#include <QTableView>

class UserModel;

// The list of accounts: user name and role.
class UserView : public QTableView {
    Q_OBJECT
public:
    explicit UserView(QWidget* parent = nullptr);
    ~UserView() override;

    // Reads the accounts again, keeping the scroll position.
    void refresh();
    // The user names of the listed accounts of that role, each followed by two blanks.
    QString usersOfRole(const QString& role) const;
    UserModel* userModel() const { return m_model; }

private:
    UserModel* m_model;
};
