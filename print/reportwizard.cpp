/*
 * Makes report windows through one factory shared by the whole program, so callers need only the
 * abstract class; create() gives null until setFactory() has installed one.
 */
#include "reportwizard.h"

#include "reportmodel.h"

#include <QProgressDialog>

namespace {
ReportWizard::Factory& installed()
{
    // Built on first call, so setFactory() works even during static initialisation.
    static ReportWizard::Factory factory;
    return factory;
}
}

void ReportWizard::setFactory(const Factory& factory)
{
    installed() = factory;
}

bool ReportWizard::available()
{
    return bool(installed());
}

ReportWizard* ReportWizard::create(const QString& connectionName, QWidget* parent)
{
    return available() ? installed()(connectionName, parent) : nullptr;
}

QStringList ReportWizard::reportNames()
{
    return ReportModel::reportNames();
}

QProgressDialog* ReportWizard::runningDialog(QWidget* parent)
{
    // Minimum and maximum both 0 make a busy bar without percentage; with auto close off, the
    // caller ends the dialog.
    auto* dialog = new QProgressDialog(tr("正在查询报表数据 ..."), tr("停止"), 0, 0, parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(500);
    dialog->setValue(0);
    return dialog;
}

void ReportWizard::addParameter(const QString& name, const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    addParameter(name, parts.join(QLatin1Char(',')));
}
