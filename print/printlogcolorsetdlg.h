#pragma once

#include "ui_printlogcolorsetdlg.h"

#include <QDialog>

class EditGuard;
class QListWidgetItem;

// The colours of the print names: each listed print name keeps its colour as a shared parameter of its
// own name; the order line lists paint a line in the colour of its last print. Nothing is stored before
// "保存".
class PrintLogColorSetDlg : public QDialog, public Ui::PrintLogColorSetDlg {
    Q_OBJECT
public:
    explicit PrintLogColorSetDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

private slots:
    void selectColor(QListWidgetItem* item);
    void save();
    void del();

private:
    void loadPrintNames();
    EditGuard* m_edits = nullptr;
};
