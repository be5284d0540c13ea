#pragma once

#include <QDialog>

namespace Ui {
class XInfoDlg;
}

// The modal message box through which windows report results and failures.
class XInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit XInfoDlg(QWidget* parent = nullptr);
    ~XInfoDlg() override;

    void setText(const QString& text);
    // Shows the "do not show again" box; callers read notShowAgain() after running the dialog.
    void enableNotShowAgain();
    bool notShowAgain() const;

    static void information(QWidget* parent, const QString& title, const QString& text);
    static void message(const QString& text, QWidget* parent = nullptr, const QString& title = QString());

    // The workshop screen program shows its messages without the beep.
    static void setBeepEnabled(bool on);

private:
    Ui::XInfoDlg* ui;
};
