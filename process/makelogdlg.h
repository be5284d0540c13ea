#pragma once

#include "ui_makelogdlg.h"

#include <QDialog>

// The work log window: the log list with its row operations, a day navigator, a range search with
// a keyword, spreadsheet export and printing, and the log row of one step found on request.
class MakeLogDlg : public QDialog, public Ui::MakeLogDlg {
    Q_OBJECT
public:
    explicit MakeLogDlg(QWidget* parent = nullptr);

    void refresh();

public slots:
    void showAssociatedByStepItemId(int stepItemId);

signals:
    void needRefreshStepItem();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void search();
    void toPrev();
    void toNext();
    void today();
    void toExcel();
    void print();
};
