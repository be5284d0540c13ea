#include "chineseui.h"

#include "programdir.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool installChineseUi()
{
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
