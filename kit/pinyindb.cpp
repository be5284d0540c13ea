/*
 * Looks up the readings of Chinese characters, and the characters of a reading, in an SQLite
 * dictionary kept beside the program. One shared instance opens the file on first use and holds
 * the connection, on which each lookup runs a fresh query. A lookup whose query fails gives an
 * empty result, so a missing dictionary shows only in the log. Tone marks are stripped after
 * reading, in memory, while the table keeps them.
 */
#include "pinyindb.h"

#include "programdir.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kConnection = QStringLiteral("pinyin_conn");

// Marked vowels and the plain letter that replaces them, in replacement order.
const struct {
    QChar plain;
    const char16_t* marked;
} kToneMarks[] = {
    { u'a', u"āáǎà" },
    { u'o', u"ōóǒò" },
    { u'e', u"ēéěè" },
    { u'i', u"īíǐì" },
    { u'u', u"ūúǔùǖǘǚǜ" },
};

// The marked forms of ü become a plain u, so "nǚ" gives "nu".
QString stripTone(QString text)
{
    for (const auto& row : kToneMarks)
        for (const char16_t* m = row.marked; *m; ++m)
            text.replace(QChar(*m), row.plain);
    return text;
}

// Gives 1 to 4 for the mark found, 0 when there is none: "ǎo" gives 3.
int toneOf(const QString& final)
{
    static const QString tones[] = {
        QStringLiteral("āōēīūǖ"),
        QStringLiteral("áóéíúǘ"),
        QStringLiteral("ǎǒěǐǔǚ"),
        QStringLiteral("àòèìùǜ"),
    };
    int tone = 0;
    for (int t = 0; t < 4; ++t)
        for (const QChar c : tones[t])
            if (final.contains(c))
                tone = t + 1;
    return tone;
}

// Counts code points, not UTF-16 units, so a rare character stored as a surrogate pair still
// passes as one.
bool acceptable(const QString& pinyin, const QString& hanzi)
{
    const QList<uint> codes = hanzi.toUcs4();
    return !pinyin.isEmpty() && codes.size() == 1 && QChar::isLetter(char32_t(codes.first()));
}
}

PinyinDb* PinyinDb::instance()
{
    static PinyinDb db;
    return &db;
}

PinyinDb::PinyinDb()
    : m_connectionName(kConnection)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(programDir() + QStringLiteral("/pinyin.dat"));
    // Opening would create an empty dictionary where the file is missing; lookups stay empty instead.
    if (!QFileInfo::exists(m_db.databaseName()))
        qWarning("pinyin dictionary missing: %s", qPrintable(m_db.databaseName()));
    else if (!m_db.open())
        qWarning("pinyin dictionary not opened: %s", qPrintable(m_db.lastError().text()));
}

// The column name is pasted into the statement because SQL cannot bind names; pass only names
// fixed in the code. The position counts on the table's column order: the callers take the reading
// from 0 and the character from 1.
QStringList PinyinDb::column(const QString& where, const QString& value, int col)
{
    QStringList result;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT * FROM pinyinTable2  WHERE %1 = ?").arg(where));
    q.addBindValue(value);
    if (!q.exec())
        return result;
    while (q.next())
        result << q.value(col).toString();
    return result;
}

// Takes the first letter only, so "zhōng" gives "z" here, while syllablesOf gives "zh". A
// character with several readings may repeat a letter.
QStringList PinyinDb::initialsOf(const QString& hanzi)
{
    QStringList initials;
    for (const QString& reading : column(QStringLiteral("hanzi"), hanzi, 0))
        initials << stripTone(reading.left(1));
    return initials;
}

QStringList PinyinDb::readingsOf(const QString& hanzi)
{
    return stripTones(column(QStringLiteral("hanzi"), hanzi, 0));
}

QString PinyinDb::toPinyin(const QString& text)
{
    QString result;
    const QString trimmed = text.trimmed();
    for (int i = 0; i < trimmed.size(); ++i) {
        // Characters beyond the basic plane come as surrogate pairs.
        const int length = trimmed.at(i).isHighSurrogate() && i + 1 < trimmed.size() ? 2 : 1;
        const QStringList readings = readingsOf(trimmed.mid(i, length));
        // The first reading the query returns is used; characters without one, such as digits
        // missing from the table, add nothing.
        if (!readings.isEmpty())
            result += readings.first();
        // Steps over the second half of a pair; the loop adds the other one.
        i += length - 1;
    }
    return result;
}

QStringList PinyinDb::stripTones(const QStringList& list)
{
    QStringList result;
    result.reserve(list.size());
    for (const QString& entry : list)
        result << stripTone(entry);
    return result;
}

// The reading must be spelled as the table holds it, tone marks included, since nothing is
// stripped before comparing.
QStringList PinyinDb::charactersOf(const QString& pinyin)
{
    return column(QStringLiteral("pinyin"), pinyin, 1);
}

// The three lists grow together, so the same index in each belongs to one reading.
PinyinSyllables PinyinDb::syllablesOf(const QString& hanzi)
{
    static const QString openingVowels = QStringLiteral("aāáǎàoōóǒòeēéěè");
    PinyinSyllables result;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT * FROM pinyinTable2  WHERE hanzi = ?"));
    q.addBindValue(hanzi);
    if (!q.exec())
        return result;
    while (q.next()) {
        const QString reading = q.value(0).toString();
        if (reading.isEmpty())
            continue;
        QString initial;
        QString final;
        const QChar first = reading.at(0);
        // A reading that opens with one of these vowels has no initial: "ān" is all final, while
        // "shān" splits into "sh" and "ān".
        if (openingVowels.contains(first)) {
            final = reading;
        } else if ((first == u'z' || first == u'c' || first == u's') && reading.size() > 1 && reading.at(1) == u'h') {
            initial = reading.left(2);
            final = reading.mid(2);
        } else {
            initial = reading.left(1);
            final = reading.mid(1);
        }
        result.initials << initial;
        result.finals << final;
        result.tones << toneOf(final);
        // Overwritten by each row, so the last reading's value remains.
        result.thirdColumn = q.value(2).toInt();
    }
    return result;
}

bool PinyinDb::add(const QString& pinyin, const QString& hanzi)
{
    if (!acceptable(pinyin, hanzi))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO pinyinTable2 (pinyin, hanzi) VALUES (?, ?)"));
    q.addBindValue(pinyin);
    q.addBindValue(hanzi);
    return q.exec();
}

// Deletes every row with this pair, and also returns true when there was none, as the statement
// itself succeeded.
bool PinyinDb::remove(const QString& pinyin, const QString& hanzi)
{
    if (!acceptable(pinyin, hanzi))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM pinyinTable2 WHERE pinyin = ? AND hanzi = ?"));
    q.addBindValue(pinyin);
    q.addBindValue(hanzi);
    return q.exec();
}
