#pragma once

#include <QDialog>

class EditGuard;

namespace workshop {

namespace Ui {
    class SettingDlg;
}

// The screen program's parameters (rows per page, minutes between page turns, font size) and, in its
// page "过期设置", the due days of the step definitions.
class SettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit SettingDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~SettingDlg() override;

    // The font size chosen; 0 when the text is no number.
    int fontSize() const;

public slots:
    // Stores the three parameters and accepts the dialog.
    void save();

private:
    void loadParams();

    Ui::SettingDlg* ui;
    EditGuard* m_edits = nullptr;
};

} // namespace workshop
