#include "sharedicon.h"

#include <QHash>

QIcon SharedIcon::get(const QString& resource)
{
    // Widgets are made on the interface thread only, so the memory needs no lock.
    static QHash<QString, QIcon> known;
    auto at = known.find(resource);
    if (at == known.end())
        at = known.insert(resource, QIcon(resource));
    return *at;
}
