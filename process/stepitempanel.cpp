#include "stepitempanel.h"

#include "listpages.h"
#include "processprivileges.h"
#include "stamake.h"
#include "stepdefinedlg.h"
#include "stepitemmodel.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QApplication>

StepItemPanel::StepItemPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    // Squeezed beside the other bottom docks, the dock clips its row of buttons rather than widening the
    // main window past a small screen.
    dockWidgetContents->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(tbStepDefine, &QToolButton::clicked, this, &StepItemPanel::stepDefine);
    connect(tbAdd, &QToolButton::clicked, this, &StepItemPanel::add);
    connect(tbDel, &QToolButton::clicked, this, &StepItemPanel::del);
    connect(tbEdit, &QToolButton::clicked, view, &StepItemView::edit);
    connect(view, &StepItemView::finished, this, &StepItemPanel::stepFinished);
    // A step added or removed changes its order's progress as a finished one does.
    connect(view, &StepItemView::stepsEdited, this, &StepItemPanel::stepsChanged);
    connect(tbJobAssign, &QToolButton::clicked, this, &StepItemPanel::showMakeLogDlg);
    view->showGiveActions = false;
    applyPrivileges();
}

void StepItemPanel::applyPrivileges()
{
    UserModel* user = UserModel::currentUser();
    auto has = [user](const char* name) { return user->hasPrivilege(QString::fromUtf8(name)); };
    const bool shown = !stepsComing;
    tbStepDefine->setEnabled(has(ProcessPrivilege::Setting));
    tbJobAssign->setEnabled(has(ProcessPrivilege::BatchAssign));
    tbAdd->setEnabled(shown && has(ProcessPrivilege::Add));
    tbEdit->setEnabled(shown && has(ProcessPrivilege::Edit));
    tbDel->setEnabled(shown && has(ProcessPrivilege::Delete));
    view->setActionsEnabled(shown && has(ProcessPrivilege::RowCommands));
}

void StepItemPanel::populate(int id)
{
    orderItemId = id;
    if (isVisible())
        showSteps();
}

void StepItemPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    if (shownItemId != orderItemId)
        showSteps();
}

void StepItemPanel::showSteps()
{
    shownItemId = orderItemId;
    const quint64 number = ++stepsAsked;
    stepsComing = true;
    view->showStepItemsInBackground(orderItemId);
    applyPrivileges();
    ListPages::whenRead(view->stepModel(), this, [this, number] {
        if (number != stepsAsked)
            return;
        stepsComing = false;
        applyPrivileges();
    });
}

void StepItemPanel::add()
{
    // 0: the line list has no current line.
    if (orderItemId <= 0) {
        XInfoDlg::information(this, tr("Note"), tr("orderItemId is invalid"));
        return;
    }
    view->addSlowly(orderItemId);
}

void StepItemPanel::del()
{
    view->del();
}

void StepItemPanel::stepDefine()
{
    StepDefineDlg dlg(this);
    dlg.exec();
}

void StepItemPanel::showMakeLogDlg()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!staMake) {
        staMake = new StaMake(this);
        // What the batch window changes shows in the dock, and in the order list's progress, at once.
        connect(staMake, &StaMake::stepsChanged, this, &StepItemPanel::stepsChangedElsewhere);
    }
    QApplication::restoreOverrideCursor();
    staMake->showMaximized();
}

void StepItemPanel::stepsChangedElsewhere()
{
    // Read here and now: steps still on their way are dropped for these.
    view->refresh();
    ++stepsAsked;
    stepsComing = false;
    applyPrivileges();
    emit stepsChanged();
}
