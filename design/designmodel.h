#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `design`: the product designs of the catalogue. Built with a parent object it is the
// list model of the table; built with an id it is one design held in the public fields.
class DesignModel : public QSqlTableModel {
    Q_OBJECT
public:
    // Why a save or an import stored nothing.
    enum class Error { None, Duplicate, TooLarge, BadFile, Database, Gone };

    explicit DesignModel(QObject* parent);
    explicit DesignModel(int id = -1);
    ~DesignModel() override;

    // Reads the row of that id; without a row the fields keep their values, id is set anyway.
    void load(int id);
    // INSERT when id < 0 (id then takes the new row's id), else UPDATE of that id. A failed
    // insert leaves the record new (id -1), so a later save tries the insert again.
    bool save();
    Error lastError() const { return m_error; }
    // A sentence for the user about the last failed save.
    QString lastErrorText() const { return m_errorText; }
    bool remove();
    QByteArray loadPicture();
    QString picFilePath() const;
    // Deletes this design's picture cache file; a missing file is no error.
    void removePicFile() const;
    void filterByIds(const QList<int>& ids);

    // Id lists, ordered by group, then priority. An empty group, name or list gives all designs.
    static QList<int> getAllIds();
    static QList<int> getIdsByGroup(const QString& group);
    // Designs whose name contains the text as typed (wildcards are plain characters).
    static QList<int> getIdsByName(const QString& text);
    static QList<int> getIdsByGroups(const QStringList& groups);
    // The statement of the ids of the designs under a condition as SqlFilter writes it (empty: all designs), in
    // the order of the lists above: for a reader elsewhere.
    static QString idsStatement(const QString& condition);
    static QString getGroupById(int id);
    static bool exists(int id);
    // Highest priority in the group; 0 for an empty group name or a group without designs.
    static double maxPriority(const QString& group);
    static bool remove(int id);
    static QByteArray loadPicture(int id);
    // A new record with every field but the picture; the caller owns it.
    static DesignModel* loadWithoutPicture(int id);
    // The picture cache file of a design: program folder + "/design/pic/<id>.png".
    static QString picFilePath(int id);
    static QString picCacheDir();

    // The largest picture the `picture` column stores.
    static constexpr int maxPictureBytes = 16 * 1024 * 1024 - 1;

    // The design export text: one INSERT statement per design, group written as '_group'.
    static QString toSqlInsert(const QList<int>& ids);
    // Stores the designs of an export text in the group, all or none: the text is read as data,
    // never run. False (with the reason in error) when it is not a list of design records, is
    // cut short, or a design can't be stored (a repeated name, for one).
    static bool importSql(const QString& sql, const QString& group, QString* error = nullptr);
    // The sample catalogue that ships in the program folder: a casement window, a sliding door and a
    // door, with formulas that link their materials to stock items.
    static QString sampleFile();
    // True when no design is stored (a new firm's catalogue); false also when the look fails.
    static bool catalogueEmpty();

    QString name;
    QString script;
    QString script_ext;
    QByteArray picture;
    QString tag;
    double priority = 0;
    QString group;
    QString note;
    QString pic_filename;
    int id = -1;

private:
    Error m_error = Error::None;
    QString m_errorText;
};
