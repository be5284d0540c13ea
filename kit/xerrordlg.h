#pragma once

#include <QDialog>

namespace Ui {
class XErrorDlg;
}

// An error with its detail text and a yes/no question about it.
class XErrorDlg : public QDialog {
    Q_OBJECT
public:
    explicit XErrorDlg(QWidget* parent = nullptr);
    ~XErrorDlg() override;

    void setText(const QString& text);
    void setDetail(const QString& detail);
    bool ask();
    bool declined();

private:
    Ui::XErrorDlg* ui;
};
