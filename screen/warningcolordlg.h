#pragma once

#include <QDialog>

class EditGuard;
class QListWidgetItem;

namespace workshop {

namespace Ui {
    class WarningColorDlg;
}

// A warning colour for each overdue-day label, "1" to "14" and "大于15", kept in the screen program's
// per-user settings. A double click on a label picks its colour; "保存(&S)" stores them all.
class WarningColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit WarningColorDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~WarningColorDlg() override;

    // The day labels in their order.
    static QStringList dayLabels();

private slots:
    void selectColor(QListWidgetItem* item);
    void save();

private:
    void loadColors();

    Ui::WarningColorDlg* ui;
    int entryCount = 0;
    EditGuard* m_edits = nullptr;
};

} // namespace workshop
