#pragma once

#include <QDialog>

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

private:
    Ui::XQuestionDlg* ui;
};
