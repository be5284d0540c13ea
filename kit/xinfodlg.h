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
    // The message for a slip found while an event is being delivered (a key, a focus change, an editor's
    // commit, an event filter): a message's own loop there lets the widget that got the event go, and the
    // event then goes on to it. Shown once the event is done, over the parent's window while that stands;
    // the same message already waiting for that window is not shown twice.
    static void informationLater(QWidget* parent, const QString& title, const QString& text);

    // The workshop screen program shows its messages without the beep.
    static void setBeepEnabled(bool on);

private:
    Ui::XInfoDlg* ui;
};
