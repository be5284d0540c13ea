#pragma once

#include <QDialog>

namespace Ui {
class ScriptDebugDlg;
}

// Reports a failed formula run: the message with its line in one line, and on request the whole
// translated script with line numbers, to copy and send to support.
class ScriptDebugDlg : public QDialog {
    Q_OBJECT
public:
    explicit ScriptDebugDlg(QWidget* parent = nullptr);
    ~ScriptDebugDlg() override;

    void setMessage(const QString& message);
    void setScript(const QString& script);
    QString message() const;
    QString script() const;

private slots:
    void showMore(bool more);
    void copy();

private:
    Ui::ScriptDebugDlg* ui;
};
