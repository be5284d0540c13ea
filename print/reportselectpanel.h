#pragma once

#include "ui_reportselectpanel.h"

#include <QDockWidget>

class QToolBar;

// The template dock of the report window: the template list above a tool bar with add and delete.
class ReportSelectPanel : public QDockWidget, public Ui::ReportSelectPanel {
    Q_OBJECT
public:
    explicit ReportSelectPanel(QWidget* parent = nullptr);

    QString currentReportFile() { return list->currentReportFile(); }
    QToolBar* toolBar() const { return bar; }

public slots:
    void editReport() { list->edit(); }

signals:
    void selected(const QString& name);

private:
    QToolBar* bar;
};
