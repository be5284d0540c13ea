#include "faxengine.h"

#include "faxconfig.h"
#include "programdir.h"
#include "serverfaxengine.h"
#include "spoolfaxengine.h"

#include <QFileInfo>

std::unique_ptr<FaxEngine> FaxEngine::create(const FaxConfig& config)
{
    if (config.useServer()) {
        ServerFaxEngine::Settings settings;
        settings.host = config.serverHost;
        settings.port = config.serverPort;
        settings.user = config.serverUser;
        settings.password = config.serverPassword;
        settings.modem = config.serverModem;
        settings.seenFile = FaxConfig::serverSeenPath();
        return std::make_unique<ServerFaxEngine>(settings);
    }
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
