/*
 * Reads and writes company rows, either as a table model or as one record found by id or name.
 * Both ways of loading share takeDetails(), and save() leaves the choice between insert and update
 * to RecordSql. The file also keeps the name of the company the program currently works as,
 * falling back to the first one stored.
 */
#include "manufacturermodel.h"

#include "filelimit.h"
#include "recordsql.h"

#include <QSqlDatabase>

namespace {
// Shared by the whole process; empty means no company was chosen, and getCurrentName() then asks
// the database.
QString g_currentName;

const char* const captions[][2] = {
    { "name", QT_TR_NOOP("Name") },
    { "tel", QT_TR_NOOP("Tel") },
    { "fax", QT_TR_NOOP("Fax") },
    { "address", QT_TR_NOOP("Address") },
    { "website", QT_TR_NOOP("Website") },
    { "logo", QT_TR_NOOP("Logo") },
    { "logo_data", QT_TR_NOOP("LogoData") },
    { "email", QT_TR_NOOP("Email") },
    { "code", QT_TR_NOOP("Code") },
};

// The column order here and in updateSql must match the values list in save(), because the
// placeholders are bound by position.
const QString insertSql = QStringLiteral("INSERT INTO  `manufacturer` (`name`, `tel`, `fax`, `address`, `website`, "
                                         "`logo`, `logo_data`, `email`, `code`)  VALUES ( ? , ? , ? , ? , ? , ? , ? , "
                                         "? , ? ) ");
const QString updateSql = QStringLiteral("UPDATE  `manufacturer` SET `name` =?, `tel` =?, `fax` =?, `address` =?, "
                                         "`website` =?, `logo` =?, `logo_data` =?, `email` =?, `code` =?  WHERE "
                                         "`id`=%1 ");
}

ManufacturerModel::ManufacturerModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("manufacturer"));
    // The column must be known from setTable() before fieldIndex() can find it. The captions are
    // only marked for translation above and translated here.
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c[0])), Qt::Horizontal, tr(c[1]));
}

ManufacturerModel::ManufacturerModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

ManufacturerModel::ManufacturerModel(const QString& name)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , name(name)
{
    QVariantList row;
    // When no row matches, the object keeps the name asked for and its other fields stay as they
    // were.
    if (!RecordSql::loadRow(QStringLiteral("SELECT `id`, `tel`, `fax`, `address`, `website`, `logo`, `logo_data`, "
                                           "`email`, `code` FROM `manufacturer` WHERE `name`= ? "),
            { name }, &row))
        return;
    id = row.at(0).toInt();
    takeDetails(row);
}

ManufacturerModel::~ManufacturerModel() = default;

void ManufacturerModel::load(int id)
{
    // Set before the read, so the id remains even if no row is found.
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `name`, `tel`, `fax`, `address`, `website`, `logo`, `logo_data`, "
                                           "`email`, `code` FROM `manufacturer` WHERE `id`=%1 ")
                                .arg(id),
            {}, &row))
        return;
    name = row.at(0).toString();
    takeDetails(row);
}

void ManufacturerModel::takeDetails(const QVariantList& row)
{
    // Position 0 differs between the two SELECTs, id in one and name in the other, and is taken by
    // the caller. Positions 1 to 8 must stay the same in both.
    tel = row.at(1).toString();
    fax = row.at(2).toString();
    address = row.at(3).toString();
    website = row.at(4).toString();
    logo = row.at(5).toString();
    logo_data = row.at(6).toByteArray();
    email = row.at(7).toString();
    code = row.at(8).toString();
}

bool ManufacturerModel::save()
{
    // A logo a backup could not bring back is not stored.
    if (!FileLimit::fits(logo_data.size(), nullptr))
        return false;
    const QVariantList values { name, tel, fax, address, website, logo, logo_data, email, code };
    // The id is passed by pointer, so write() can both read and change it. Any outcome other than
    // Done counts as failure.
    return RecordSql::write(QStringLiteral("manufacturer"), insertSql, updateSql, &id, values) == RecordSql::Done;
}

bool ManufacturerModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `manufacturer`  WHERE `id`=%1").arg(id));
}

bool ManufacturerModel::remove()
{
    return remove(id);
}

// Returns one name at most: with Zeta stored as id 1 and Alpha as id 2, the answer is Zeta. An
// empty table gives an empty string.
QString ManufacturerModel::getNames()
{
    // In storing order: the name index would otherwise hand out the alphabetically first company.
    const QStringList names
        = RecordSql::column(QStringLiteral("SELECT `name` FROM `manufacturer` ORDER BY `id` LIMIT 1"));
    return names.isEmpty() ? QString() : names.first();
}

QString ManufacturerModel::getCurrentName()
{
    // While no name is set, each call runs the query again, so a company stored meanwhile is
    // found.
    return g_currentName.isEmpty() ? getNames() : g_currentName;
}

void ManufacturerModel::setCurrentName(const QString& name)
{
    // The name is not checked against the table; setting an empty one returns to the fallback.
    g_currentName = name;
}

QString ManufacturerModel::getCurrentCode()
{
    // Loads the complete record, logo bytes included, for this one field.
    return ManufacturerModel(getCurrentName()).code;
}
