#pragma once

#include "ui_stepitempanel.h"

#include <QDockWidget>

class QShowEvent;
class StaMake;

// The dock of the production steps of the order line selected in the line dock, with the buttons to
// add, edit and delete steps, to define steps and to open the batch work assignment window. It keeps
// the selected line while it is hidden behind another dock, and shows its steps when it comes forward. The
// steps come from the list's own thread, so that a table another session holds never holds the window.
class StepItemPanel : public QDockWidget, public Ui::StepItemPanel {
    Q_OBJECT
public:
    explicit StepItemPanel(QWidget* parent = nullptr);

    int orderItemId = -1;
    StaMake* staMake = nullptr;

public slots:
    void populate(int orderItemId);
    void add();
    void del();
    void stepDefine();
    void showMakeLogDlg();
    // Steps were changed in a batch window or another list: the dock reads its steps again and says so.
    void stepsChangedElsewhere();

signals:
    void stepFinished(bool finished);
    // Steps were added, edited or deleted here, or changed in a batch window.
    void stepsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The buttons and row commands the user's privileges allow; those that change steps stay off while the
    // line's steps are on their way, the list still holding another line's.
    void applyPrivileges();
    // Reads the steps of the selected line on the list's own thread.
    void showSteps();

    // The line whose steps the list holds, or will once they came.
    int shownItemId = -1;
    // The steps asked for last: only they, once come, turn the buttons on.
    quint64 stepsAsked = 0;
    bool stepsComing = false;
};
