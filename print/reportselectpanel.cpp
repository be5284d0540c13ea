#include "reportselectpanel.h"

#include <QToolBar>

ReportSelectPanel::ReportSelectPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    bar = new QToolBar(tr("操作"), content);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(actionAdd);
    bar->addAction(actionDelete);
    verticalLayout->addWidget(bar);
    connect(list, &ReportView::selected, this, &ReportSelectPanel::selected);
    connect(actionAdd, &QAction::triggered, list, &ReportView::add);
    connect(actionDelete, &QAction::triggered, list, &ReportView::del);
}
