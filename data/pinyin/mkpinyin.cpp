// Builds the pinyin dictionary from a per-character reading table written as Go source:
//     0x4E2D: "zhōng,zhòng",
// one row of `pinyinTable2` per reading, in the table's order (most common first), with the
// reading's rank as third column.

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {
// Returns 1 so that main() can report the reason and end with a failing exit code in one
// statement.
int fail(const QString& text)
{
    std::fprintf(stderr, "mkpinyin: %s\n", qPrintable(text));
    return 1;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: mkpinyin <pinyin_dict.go> <pinyin.dat>"));
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(args.at(1)));

    const QString target = args.at(2);
    const QString partial = target + QStringLiteral(".part");
    // A partial file left by an earlier run would make CREATE TABLE fail, as its table already
    // exists.
    QFile::remove(partial);
    int rows = 0;
    {
        // db and q live in this inner block so that both are gone before removeDatabase(), which
        // must not find the connection in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mkpinyin"));
        db.setDatabaseName(partial);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TABLE pinyinTable2 (pinyin TEXT NOT NULL, hanzi TEXT NOT NULL, "
                                   "rank INTEGER)")))
            return fail(q.lastError().text());
        // One transaction around the inserts: SQLite would otherwise commit each row on its own,
        // which is far slower.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO pinyinTable2 (pinyin, hanzi, rank) VALUES (?, ?, ?)"));
        // Captures the hex code and the quoted readings, 4E2D and zhōng,zhòng in the example at
        // the top; other lines are skipped.
        static const QRegularExpression line(QStringLiteral("^\\s*0x([0-9A-Fa-f]+)\\s*:\\s*\"([^\"]*)\""));
        QTextStream in(&source);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QRegularExpressionMatch m = line.match(in.readLine());
            if (!m.hasMatch())
                continue;
            bool ok = false;
            const char32_t code = m.captured(1).toUInt(&ok, 16);
            if (!ok)
                continue;
            // A code above 0xFFFF becomes two UTF-16 units, so hanzi may have length 2 for one
            // character.
            const QString hanzi = QString::fromUcs4(&code, 1);
            const QStringList readings = m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
            // In the example zhōng gets rank 0 and zhòng rank 1; empty parts were dropped by the
            // split and use up no rank.
            for (int rank = 0; rank < readings.size(); ++rank) {
                // The composed form turns a letter followed by a combining tone mark into one code
                // point, so equal readings are stored as equal text.
                q.addBindValue(readings.at(rank).trimmed().normalized(QString::NormalizationForm_C));
                q.addBindValue(hanzi);
                q.addBindValue(rank);
                if (!q.exec())
                    return fail(q.lastError().text());
                ++rows;
            }
        }
        // A source without readings ends here, while the dictionary of an earlier run is still in
        // place.
        if (rows == 0)
            return fail(QStringLiteral("no readings found in %1").arg(args.at(1)));
        db.commit();
        // Lookups go by character and by reading; an index keeps the stored order of the rows.
        q.exec(QStringLiteral("CREATE INDEX idx_pinyin_hanzi ON pinyinTable2 (hanzi)"));
        q.exec(QStringLiteral("CREATE INDEX idx_pinyin_pinyin ON pinyinTable2 (pinyin)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mkpinyin"));
    // QFile::rename() does not overwrite, so the old dictionary has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        return fail(QStringLiteral("cannot write %1").arg(target));
    std::printf("mkpinyin: %d readings\n", rows);
    return 0;
}
