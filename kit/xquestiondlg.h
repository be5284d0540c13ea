#pragma once

#include <QDialog>

#include <functional>

namespace Ui {
class XQuestionDlg;
}

// The yes/no question asked before deleting and other irreversible steps.
class XQuestionDlg : public QDialog {
    Q_OBJECT
public:
    XQuestionDlg(const QString& text, QWidget* parent = nullptr);
    explicit XQuestionDlg(QWidget* parent = nullptr);
    ~XQuestionDlg() override;

    void setText(const QString& text);
    // Runs the dialog; true when answered yes.
    bool ask();
    // Runs the dialog; true when answered no, escaped or closed.
    bool declined();
    // The question for a step taken while an event is being delivered (a close, a key, a focus change): a
    // question's own loop there lets the widget that got the event go while the event still goes on to it.
    // Asked once the event is done, over the parent's window while that stands; `answered` then runs with
    // the answer. The same question already waiting for that window is not asked twice.
    static void askLater(QWidget* parent, const QString& text, const std::function<void(bool yes)>& answered);

private:
    Ui::XQuestionDlg* ui;
};
