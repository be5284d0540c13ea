#include "faxengine.h"

#include "faxconfig.h"
#include "programdir.h"
#include "spoolfaxengine.h"

#include <QFileInfo>

std::unique_ptr<FaxEngine> FaxEngine::create(const FaxConfig& config)
{
    const QString folder = spoolFolder(config.enginePort());
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return std::make_unique<SpoolFaxEngine>(folder);
    return std::make_unique<NoFaxEngine>();
}

QString FaxEngine::spoolFolder(const QString& port)
{
    if (port.isEmpty())
        return QString();
    return programDir() + QStringLiteral("/faxmodem/") + port;
}

void NoFaxEngine::probe(const FaxEventSink& sink)
{
    FaxEngineEvent end;
    end.code = FaxEngineEvent::HangUp;
    sink(end);
}
