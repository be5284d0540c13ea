#pragma once

#include <QDialog>

class EditGuard;

namespace Ui {
class OrderDescriptionDlg;
}

// The production note of one order, read and edited as plain text; the caller stores it.
class OrderDescriptionDlg : public QDialog {
    Q_OBJECT
public:
    explicit OrderDescriptionDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~OrderDescriptionDlg() override;

    // Rich text shows formatted, anything else as plain text.
    void setText(const QString& text);
    // The plain text: formatting is dropped.
    QString text() const;
    // Whether the user changed the note since setText().
    bool isEdited() const;

    Ui::OrderDescriptionDlg* ui;

private:
    // The document as set, to tell an edit from a mere save.
    QString shown;
    EditGuard* m_edits = nullptr;
};
