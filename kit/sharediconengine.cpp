#include "sharediconengine.h"

#include <QHash>
#include <QIconEnginePlugin>
#include <QImageReader>
#include <QMutex>
#include <QPixmap>

namespace {

// The decoded icons by the files they were made of; bounded by the program's resources.
QIcon sharedIcon(const QString& key, const QList<SharedIconEngine::File>& files)
{
    static QMutex lock;
    static QHash<QString, QIcon> known;
    const QMutexLocker locked(&lock);
    auto at = known.find(key);
    if (at == known.end()) {
        QIcon icon;
        for (const SharedIconEngine::File& file : files) {
            QImageReader reader(file.name);
            QImage image;
            while (reader.read(&image))
                icon.addPixmap(QPixmap::fromImage(image), file.mode, file.state);
        }
        at = known.insert(key, icon);
    }
    return *at;
}

} // namespace

void SharedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    shared.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize SharedIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return shared.actualSize(size, mode, state);
}

QPixmap SharedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return shared.pixmap(size, 1.0, mode, state);
}

QPixmap SharedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return shared.pixmap(size / scale, scale, mode, state);
}

QList<QSize> SharedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return shared.availableSizes(mode, state);
}

void SharedIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state)
{
    own = true;
    shared.addPixmap(pixmap, mode, state);
}

void SharedIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (own || !shares(fileName)) {
        own = true;
        shared.addFile(fileName, size, mode, state);
        return;
    }
    // The toolkit may add a file it was made from once more.
    for (const File& file : std::as_const(files))
        if (file.name == fileName && file.mode == mode && file.state == state)
            return;
    files.append({ fileName, mode, state });
    filesKey += fileName + QLatin1Char('|') + QString::number(int(mode)) + QLatin1Char('|')
        + QString::number(int(state)) + QLatin1Char('\n');
    shared = sharedIcon(filesKey, files);
}

QString SharedIconEngine::key() const
{
    return QStringLiteral("SharedIconEngine");
}

QIconEngine* SharedIconEngine::clone() const
{
    return new SharedIconEngine(*this);
}

bool SharedIconEngine::isNull()
{
    return shared.isNull();
}

bool SharedIconEngine::shares(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char(':'));
}

// The toolkit asks this plugin for the engine of every icon made from a PNG file; it takes only the program's
// resources and leaves every other file to the toolkit's own engine.
class SharedIconEnginePlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "sharediconengine.json")
public:
    QIconEngine* create(const QString& fileName) override
    {
        return SharedIconEngine::shares(fileName) ? new SharedIconEngine : nullptr;
    }
};

Q_IMPORT_PLUGIN(SharedIconEnginePlugin)

#include "sharediconengine.moc"
