#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A character's readings split into initial, final and tone (0 to 4), one entry per reading.
struct PinyinSyllables {
    QStringList initials;
    QStringList finals;
    QList<int> tones;
    int thirdColumn = -1;
};

// The pinyin dictionary "pinyin.dat" in the program folder, opened on first use.
class PinyinDb {
public:
    static PinyinDb* instance();

    // First letter of each reading, tone mark removed, in stored order.
    QStringList initialsOf(const QString& hanzi);
    // The readings, tone marks removed, most common first.
    QStringList readingsOf(const QString& hanzi);
    // The first reading of every character of the text, run together; others drop out.
    QString toPinyin(const QString& text);
    static QStringList stripTones(const QStringList& list);
    // The characters of one exact (tone-marked) reading.
    QStringList charactersOf(const QString& pinyin);
    PinyinSyllables syllablesOf(const QString& hanzi);
    bool add(const QString& pinyin, const QString& hanzi);
    bool remove(const QString& pinyin, const QString& hanzi);

    PinyinDb(const PinyinDb&) = delete;
    PinyinDb& operator=(const PinyinDb&) = delete;

private:
    PinyinDb();
    QStringList column(const QString& where, const QString& value, int col);

    QSqlDatabase m_db;
    QString m_connectionName;
};
