/*
 * Q_COREAPP_STARTUP_FUNCTION runs the limit setter as the application object is constructed.
 */
#include "pixmapcachelimit.h"

#include <QCoreApplication>
#include <QPixmapCache>

namespace {
void limitPixmapCache()
{
    QPixmapCache::setCacheLimit(PixmapCacheLimit::kilobytes);
}
}

Q_COREAPP_STARTUP_FUNCTION(limitPixmapCache)
