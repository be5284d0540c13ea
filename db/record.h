#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <functional>

class QSqlError;
class QSqlRecord;

// The columns of one table as a record binds them to its fields, listed once by the record:
//     void describeColumns(RecordColumns& c) override { c("name", name)("discount", discount); }
// The statements that load, insert and update the record are made from that list.
class RecordColumns {
public:
    // Records bind their columns anew for every row they take, so a list read of many rows keeps this cheap:
    // the name stays the literal it was given and room for a table's columns is taken once.
    RecordColumns() { m_columns.reserve(32); }

    struct Column {
        const char* name;
        std::function<QVariant()> get;
        std::function<void(const QVariant&)> set;
        // A value read from the database as the field would hold it, so stored and typed values compare.
        std::function<QVariant(const QVariant&)> normalize;
    };

    template <class T> RecordColumns& operator()(const char* column, T& field)
    {
        m_columns.append(
            { column, [&field] { return toVariant(field); }, [&field](const QVariant& v) { field = fromVariant<T>(v); },
                [](const QVariant& v) { return toVariant(fromVariant<T>(v)); } });
        return *this;
    }

    const QVector<Column>& columns() const { return m_columns; }
    QStringList names() const;

private:
    template <class T> static QVariant toVariant(const T& v) { return QVariant::fromValue(v); }
    template <class T> static T fromVariant(const QVariant& v) { return v.isNull() ? T() : v.value<T>(); }

    QVector<Column> m_columns;
};

// Dates and times that are not set are NULL in the database, never a zero date.
template <> inline QVariant RecordColumns::toVariant(const QDate& v)
{
    return v.isValid() ? QVariant(v) : QVariant(QMetaType::fromType<QDate>());
}
template <> inline QVariant RecordColumns::toVariant(const QDateTime& v)
{
    return v.isValid() ? QVariant(v) : QVariant(QMetaType::fromType<QDateTime>());
}
template <> inline QVariant RecordColumns::toVariant(const QTime& v)
{
    return v.isValid() ? QVariant(v) : QVariant(QMetaType::fromType<QTime>());
}
template <> inline QVariant RecordColumns::toVariant(const QVariant& v)
{
    return v;
}
template <> inline QVariant RecordColumns::fromVariant(const QVariant& v)
{
    return v;
}

// A business table's row as fields of a record model. The record names its table and lists its
// columns once; loading, inserting and updating are made from that list. An update writes only the
// fields changed since the row was loaded (or last saved), and refuses to overwrite a field that
// another connection changed in the meantime, so two users editing one row keep each other's work.
class Record {
public:
    enum SaveError {
        NoError,
        // the record has no stored row (never saved, or the row to load does not exist)
        NotStored,
        // the row being updated was deleted elsewhere
        RowMissing,
        // a unique key of the table already holds the value
        Duplicate,
        // another connection changed a field this save also changed
        Conflict,
        DatabaseError,
        // the server gave up a lock (deadlock victim, lock wait too long): another user is changing it
        Busy,
        // a value is longer than its column takes (tooLongField() names it, the message its limit)
        TooLong,
    };

    virtual ~Record() = default;

    SaveError saveError() const { return m_saveError; }
    // A Chinese sentence that says what failed, with the database's own words where there are any; a
    // server that could not be reached is said as such, with what to do.
    QString saveErrorText() const;
    // After a DatabaseError: whether the server could not be reached.
    bool serverUnreachable() const { return m_saveError == DatabaseError && m_unreachable; }
    // After a Conflict: the columns another connection changed, and the values it stored.
    QStringList conflictColumns() const { return m_conflictColumns; }
    // After TooLong: the caption of the field whose value was too long.
    QString tooLongField() const { return m_tooLongField; }
    QVariantList conflictValues() const { return m_conflictValues; }

    // Deletes the row of that id from table; true when the statement ran.
    static bool removeRow(const QString& table, int id);
    // The same for a removal the user asked for: false also when no row was left to delete (someone deleted it
    // first), which RecordSql::failureText(gone) tells apart from a failed statement.
    static bool removeFoundRow(const QString& table, int id);

    // What a save changes in the record: its id and what it knows of the stored row. A caller whose
    // transaction is rolled back after the record's save puts it back, so the next save writes again.
    struct State {
        int id = -1;
        QVariantList fields;
        QVariantList stored;
    };
    State recordState();
    void restoreRecordState(const State& state);
    // A row of a grid over the record's table: the record takes the row as the grid read it (so a later
    // save writes only what changed and refuses a field another user changed since that read), then the
    // values typed into it. A read without an id makes a new record.
    void takeEdit(const QSqlRecord& read, const QSqlRecord& typed);
    // "Another user just changed the same thing", naming each field and the value stored now.
    static QString conflictText(const QStringList& captions, const QVariantList& values);
    // Takes over the outcome of another record's failed save (a part saved with this one).
    void takeSaveError(const Record& part);
    // The save ran out of tries over locks held by other users.
    void markBusy();
    // The save failed because the server could not be reached (its transaction could not even begin).
    void markUnreachable();
    // The save was refused because a restore of the database runs.
    void markRestoreRefused();
    // Why the last statement run through RecordSql found no row: the row is gone (RowMissing) only when
    // the statement itself ran; a lock given up is Busy, any other failure DatabaseError.
    static SaveError whyNoRow();

protected:
    virtual QString recordTable() const = 0;
    // The name of a column as the user knows it, for the conflict message.
    virtual QString columnCaption(const QString& column) const { return column; }
    // Every column but `id`.
    virtual void describeColumns(RecordColumns& columns) = 0;
    virtual int& recordId() = 0;

    // Loads the row of that id; false (fields untouched) when there is none.
    bool loadRecord(int id);
    // Loads the first row that meets the condition (with bound values).
    bool loadRecordWhere(const QString& condition, const QVariantList& values);
    // Takes a row that a statement of the record's own read, its columns in the described order, as
    // if it had been loaded (lists read many rows with one statement).
    void takeRow(int id, const QVariantList& row);
    // Reads the rows of this record's table that meet the condition (with bound values) in id order and
    // hands each on as its id and its columns in the described order, for takeRow of a new record: many
    // records read with one statement. False when the statement fails.
    bool readRows(const QString& condition, const QVariantList& values,
        const std::function<void(int id, const QVariantList& row)>& take);
    // INSERT when the id is negative (the id then takes the new row's), else UPDATE of the changed fields.
    bool saveRecord();
    bool removeRecord();
    // The record becomes new: the next save inserts a row (copying a stored record).
    void forgetStoredRow();
    // A DatabaseError remembers whether the last statement failed for want of the server.
    void setSaveError(SaveError error);

private:
    bool loadFrom(const QString& sql, const QVariantList& values, bool withId);
    bool insertRow(const RecordColumns& columns);
    bool updateRow(const RecordColumns& columns);
    void takeSnapshot(const RecordColumns& columns, const QVariantList& stored);
    void takeStatementError(const QSqlError& error, const char* what);
    // When the last statement or commit was refused because a restore runs: the save says so.
    bool takeRestoreRefusal();
    void takeLoadedSnapshot(const RecordColumns& columns);

    SaveError m_saveError = NoError;
    QString m_errorText;
    // The last DatabaseError came from a server that could not be reached.
    bool m_unreachable = false;
    QStringList m_conflictColumns;
    QStringList m_conflictCaptions;
    QString m_tooLongField;
    // ... and how many characters its column takes (0: not known).
    int m_tooLongLimit = 0;
    QVariantList m_conflictValues;
    // The fields as loaded or last saved, and what the database held for them then.
    QVariantList m_fieldSnapshot;
    QVariantList m_storedSnapshot;
};
