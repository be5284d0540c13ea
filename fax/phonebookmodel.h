#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// The phone book as the fax module sees it: which columns hold the fax number and the name, a keyword filter,
// the name for a fax number and the lists a search may offer. The main window installs one process-wide model
// (over the customer table) before the fax device starts; until then a fallback without rows stands in.
class PhoneBookModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit PhoneBookModel(QObject* parent);

    virtual void keywordFilter(const QString& keyword) = 0;
    virtual int faxColumn() const = 0;
    virtual int nameColumn() const = 0;
    // The name of the entry with exactly that fax number, read on the given connection (empty: the default one);
    // a null string when there is none. May run on any thread that owns the connection.
    virtual QString nameByFax(const QString& fax, const QString& connection = QString()) const = 0;
    // Append the choices a search offers for that criterion; true when the phone book has the criterion.
    virtual bool regionList(QStringList& list);
    virtual bool productList(QStringList& list);
    virtual bool salesmanList(QStringList& list);
    virtual bool customerClassList(QStringList& list);
    virtual bool shopList(QStringList& list);

    static void setDefaultModel(PhoneBookModel* model);
    // The installed model; the fallback (made once, on the calling thread, which must be the GUI thread) when
    // none is installed.
    static PhoneBookModel* defaultModel();
    // Whether a real phone book was installed.
    static bool installed();
    // The phone book's name for a number from any thread: the installed model's answer, the fallback's text
    // when none is installed.
    static QString nameFor(const QString& fax, const QString& connection = QString());
};

// Stands in while no phone book is installed: no rows, and every number is named by a notice.
class PhoneBookModelUnDefined : public PhoneBookModel {
    Q_OBJECT
public:
    explicit PhoneBookModelUnDefined(QObject* parent);

    void keywordFilter(const QString& keyword) override;
    int faxColumn() const override { return 0; }
    int nameColumn() const override { return 0; }
    QString nameByFax(const QString& fax, const QString& connection = QString()) const override;
    static QString notice();
};
