#pragma once

#include <QDialog>

class EditGuard;

namespace Ui {
class DesignSettingDlg;
}

// How the design tiles show pictures, per user: hidden or shown, their size, and the local
// picture cache, which it can empty.
class DesignSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit DesignSettingDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~DesignSettingDlg() override;

public slots:
    void save();
    void clearCache();

private:
    Ui::DesignSettingDlg* ui;
    EditGuard* m_edits = nullptr;
};
