#pragma once

#include "ui_loginoption.h"

#include "dbconfig.h"

#include <QDialog>

class EditGuard;
class QThread;

// Where the shared database lives: tested, saved to the connection settings file and recorded
// in the login history. F11 shows the database account, F12 opens the new database dialog.
class LoginOption : public QDialog, private Ui::LoginOption {
    Q_OBJECT
public:
    explicit LoginOption(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~LoginOption() override;

    // Shows a recent connection chosen in the login dialog; an empty name changes nothing.
    void setOptions(const QString& serverName, DbConfig* config);
    DbConfig* config() const { return m_config; }
    // The port this workstation's server listens on now (0: none runs); saving it again is allowed.
    void setServerPort(int port);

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
    void showRemoteFields();
    void showJoinInfo();
    void copyJoinInfo();
    QString joinAddresses() const;

    DbConfig* m_config = nullptr;
    // This workstation's own server as the settings file names it, when it does.
    bool m_ownServer = false;
    DbConfig m_own;
    int m_serverPort = 0;
    bool m_adminMode = false;
    // The connection test under way, if any.
    QThread* m_testThread = nullptr;
    EditGuard* m_edits = nullptr;
};
