#pragma once

#include "ui_loginoption.h"

#include <QDialog>

class DbConfig;

// Where the shared database lives: tested, saved to the connection settings file and recorded
// in the login history. F11 shows the database account, F12 opens the new database dialog.
class LoginOption : public QDialog, private Ui::LoginOption {
    Q_OBJECT
public:
    explicit LoginOption(QWidget* parent = nullptr);
    ~LoginOption() override;

    // Shows a recent connection chosen in the login dialog; an empty name changes nothing.
    void setOptions(const QString& serverName, DbConfig* config);
    DbConfig* config() const { return m_config; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void save();
    void test();
    void switchServerState();
    void showRemoteInfo();
    void toAdminMode();

private:
    void loadConfig();
    void initServerState();
    void readInputs();
    bool checkServerName();
    void addToLoginHistory();

    DbConfig* m_config = nullptr;
};
