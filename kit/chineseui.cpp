#include "chineseui.h"

#include "programdir.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// The file type texts of the toolkit's file dialogs: its base catalogue has them only under the
// file dialog's own name, not under the icon provider that asks for them.
class FileTypeTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(
        const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return QString();
        static const struct {
            const char* source;
            const char* text;
        } texts[] = { { "Folder", "文件夹" }, { "File", "文件" }, { "%1 File", "%1 文件" }, { "Drive", "驱动器" },
            { "Alias", "快捷方式" }, { "Shortcut", "快捷方式" }, { "Name", "名称" }, { "Size", "大小" },
            { "Type", "类型" }, { "Date Modified", "修改日期" } };
        for (const auto& t : texts)
            if (qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.text);
        return QString();
    }
};
}

void prepareChineseEnvironment(char** argv)
{
    const bool chinese
        = qgetenv("LC_ALL") == "zh_CN.UTF-8" && qgetenv("LANG") == "zh_CN.UTF-8" && qgetenv("LANGUAGE") == "zh_CN:zh";
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LANG", "zh_CN.UTF-8");
    qputenv("LANGUAGE", "zh_CN:zh");
    // The browser engine's library reads the machine's locale as it loads, and the toolkit keeps what
    // was read then: only a start in the Chinese environment gives the file dialogs Chinese dates.
    if (argv && !chinese) {
        execv("/proc/self/exe", argv);
        qWarning("restart in the Chinese environment failed: %s", strerror(errno));
    }
}

bool installChineseUi()
{
    // A desktop's own file dialog follows the desktop's settings, not the program's: the toolkit's own
    // dialog shows dates, types and buttons in the program's language.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::installTranslator(new FileTypeTranslator(QCoreApplication::instance()));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The base catalogue itself: the combined "qt_zh_CN.qm" only names its parts and loads none
    // when one of them (the multimedia texts) is missing.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(programDir() + QStringLiteral("/qtbase_zh_CN.qm"))) {
        qWarning("toolkit translation not found in %s", qPrintable(programDir()));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
