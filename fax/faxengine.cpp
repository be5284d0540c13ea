#include "faxengine.h"

#include "faxconfig.h"
#include "programdir.h"
#include "serverfaxengine.h"
#include "spoolfaxengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::unique_ptr<FaxEngine> FaxEngine::create(const FaxConfig& config, const std::atomic<bool>* quit)
{
    if (config.useServer()) {
        ServerFaxEngine::Settings settings;
        settings.host = config.serverHost;
        settings.port = config.serverPort;
        settings.user = config.serverUser;
        settings.password = config.serverPassword;
        settings.modem = config.serverModem;
        settings.quit = quit;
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

bool FaxEngine::preparePort(const QString& port, QString* error)
{
    const QString folder = spoolFolder(port);
    if (folder.isEmpty()) {
        *error = QCoreApplication::translate("FaxEngine", "端口名 \"%1\" 无效").arg(port);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = QCoreApplication::translate("FaxEngine", "无法创建 %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

void NoFaxEngine::probe(const FaxEventSink& sink)
{
    FaxEngineEvent end;
    end.code = FaxEngineEvent::HangUp;
    sink(end);
}
