#pragma once

#include <QDialog>

namespace Ui {
class XInputDlg;
}

// Asks for one value, normally an integer. Escape or closing the window rejects.
class XInputDlg : public QDialog {
    Q_OBJECT
public:
    explicit XInputDlg(QWidget* parent = nullptr);
    XInputDlg(const QString& title, QWidget* parent = nullptr);
    ~XInputDlg() override;

    void setLabelText(const QString& text);
    // Puts the text in the field, selects it and from then on accepts integers only.
    void setText(const QString& text);
    void setValue(int value);
    QString text() const;

private:
    void setUp();

    Ui::XInputDlg* ui;
};
