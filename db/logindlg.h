#pragma once

#include "ui_logindlg.h"

#include <QDialog>

class DbConfig;
class DbServerProcess;
class QStyle;

// The first window of the program: logs a user in. It owns the workstation's database server,
// which it starts when built and stops when destroyed at the very end of the program.
class LoginDlg : public QDialog, private Ui::LoginDlg {
    Q_OBJECT
public:
    explicit LoginDlg(QWidget* parent = nullptr);
    ~LoginDlg() override;

    // Whether text is the demonstration account (per-user setting "sample_account", by default "vesk").
    static bool isSampleAccount(const QString& text);
    void showDefaultLoginTip();

    DbServerProcess* server() const { return m_server; }
    // Seconds the login's own statements (the server's identity, the account) may wait for the server.
    static constexpr int LoginWaitSeconds = 15;
    DbConfig* config() const { return m_config; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void login();
    void option();
    void getSupport();
    void downloadLatest();
    void selectRecentOptions();
    void clearRecentOptions();
    void checkValidInput();

private:
    void loginOnce();
    void prepareServerFolder();
    void startOwnServer();
    // After this workstation was set to another one's server: offers to remove its own server's folder.
    void offerToRemoveServerFolder();
    void showNotice();
    void loadLoginOptions();
    void buildRecentOptionsMenu();
    void showChosenServer();
    void rememberLogin();
    void rememberUser();
    void rememberPassword();
    void changeListenPort();
    void openSitePage(const QString& path);

    DbConfig* m_config;
    DbServerProcess* m_server;
    QString m_chosenName;
    QStyle* m_classicStyle;
    bool m_loggingIn = false;
    bool m_accountChecked = false;
    // Whether what an unfinished restore left on the server has been looked for and removed.
    bool m_restoreCleared = false;
    // What was wrong with the settings file and has been put right.
    QString m_notice;
};
