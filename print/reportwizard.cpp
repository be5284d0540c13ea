#include "reportwizard.h"

#include "reportmodel.h"

namespace {
ReportWizard::Factory& installed()
{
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

void ReportWizard::addParameter(const QString& name, const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    addParameter(name, parts.join(QLatin1Char(',')));
}
