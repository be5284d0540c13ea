#pragma once

#include <QDialog>

namespace Ui {
class DesignSettingDlg;
}

// How the design tiles show pictures, per user: hidden or shown, their size, and the local
// picture cache, which it can empty.
class DesignSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit DesignSettingDlg(QWidget* parent = nullptr);
    ~DesignSettingDlg() override;

public slots:
    void save();
    void clearCache();

private:
    Ui::DesignSettingDlg* ui;
};
