#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Every picture that a form or the code names by its resource path is compiled into the program:
// a missing one shows a button or label without its picture and nothing else tells.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void everyNamedPictureExists()
    {
        const QDir source(QStringLiteral(QUARN_SOURCE_DIR));
        static const QRegularExpression named(QStringLiteral(":/[^\"<>\\n]*?\\.(png|gif|ico|svg|jpg|bmp)"));
        static const QStringList skipped { "build", "tests", "bench", "data", "resources" };
        QStringList missing;
        int found = 0;
        for (const QString& folder : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (skipped.contains(folder) || folder.startsWith(QLatin1Char('.')))
                continue;
            QDirIterator it(
                source.filePath(folder), { "*.cpp", "*.h", "*.ui" }, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                for (auto m = named.globalMatch(text); m.hasNext();) {
                    const QString path = m.next().captured(0);
                    ++found;
                    if (!QFile::exists(path))
                        missing << source.relativeFilePath(file.fileName()) + QStringLiteral(": ") + path;
                }
            }
        }
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        QVERIFY(found > 100);
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
