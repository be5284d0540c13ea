#include "customerimporter.h"

#include "excelhelper.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("CustomerImporter", text);
}

// The customer list's columns after the hidden id, in the order the list exports them.
const QStringList importedColumns { QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("telephone"),
    QStringLiteral("fax"), QStringLiteral("address"), QStringLiteral("salesman"), QStringLiteral("region"),
    QStringLiteral("category"), QStringLiteral("shop"), QStringLiteral("delivery"), QStringLiteral("linkman"),
    QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("qq"), QStringLiteral("website"),
    QStringLiteral("discount"), QStringLiteral("note") };
const int discountColumn = 15;

// Rows per statement: one round trip stores many customers.
constexpr int rowsPerStatement = 500;

// Names the way the name key compares them: case and trailing blanks do not count.
QString nameKey(const QString& name)
{
    QString key = name.toCaseFolded();
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

// Stores the customers of the file a batch at a time, inside the caller's transaction.
class Batch {
public:
    Batch(CustomerImporter::Result& result, const QSqlDatabase& db)
        : result(result)
        , db(db)
    {
    }

    bool add(const QStringList& cells)
    {
        rows.push_back(cells);
        return int(rows.size()) < rowsPerStatement || flush();
    }

    // Leaves out the names already stored or earlier in the file (one look-up through the name
    // key per batch), then stores the rest in one statement.
    bool flush()
    {
        if (rows.empty())
            return true;
        QSet<QString> stored;
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT `name` FROM `customer` WHERE `name` IN (%1)")
                          .arg(QStringList(int(rows.size()), QStringLiteral("?")).join(QLatin1Char(','))));
            for (const QStringList& cells : rows)
                q.addBindValue(cells.at(0));
            if (!q.exec()) {
                qWarning("customer import: names not checked: %s", qPrintable(q.lastError().text()));
                return false;
            }
            while (q.next())
                stored.insert(nameKey(q.value(0).toString()));
        }
        std::vector<const QStringList*> fresh;
        for (const QStringList& cells : rows) {
            const QString key = nameKey(cells.at(0));
            if (stored.contains(key) || seen.contains(key)) {
                result.duplicates << cells.at(0);
                continue;
            }
            seen.insert(key);
            fresh.push_back(&cells);
        }
        const bool ok = insert(fresh);
        rows.clear();
        return ok;
    }

private:
    bool insert(const std::vector<const QStringList*>& fresh)
    {
        if (fresh.empty())
            return true;
        QStringList columns;
        for (const QString& c : importedColumns)
            columns << QLatin1Char('`') + c + QLatin1Char('`');
        const QString one = QLatin1Char('(')
            + QStringList(importedColumns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO `customer` (%1) VALUES %2")
                      .arg(columns.join(QLatin1Char(',')), QStringList(int(fresh.size()), one).join(QLatin1Char(','))));
        for (const QStringList* cells : fresh) {
            for (int c = 0; c < importedColumns.size(); ++c) {
                const QString text = c < cells->size() ? cells->at(c) : QString();
                // The older writer put one blank into an empty cell; it stands for no value.
                const QString value = text.trimmed().isEmpty() ? QString(QLatin1String("")) : text;
                if (c == discountColumn)
                    q.addBindValue(value.toDouble());
                else
                    q.addBindValue(value);
            }
        }
        if (!q.exec()) {
            qWarning("customer import: rows refused: %s", qPrintable(q.lastError().text()));
            return false;
        }
        result.stored += int(fresh.size());
        return true;
    }

    CustomerImporter::Result& result;
    QSqlDatabase db;
    std::vector<QStringList> rows;
    QSet<QString> seen;
};
}

CustomerImporter::Result CustomerImporter::importFile(const QString& fileName)
{
    return importFile(fileName, QSqlDatabase::database());
}

CustomerImporter::Result CustomerImporter::importFile(
    const QString& fileName, QSqlDatabase db, const std::function<void(int percent)>& progress)
{
    Result result;
    if (!db.transaction()) {
        qWarning("customer import: no transaction");
        return result;
    }
    Batch batch(result, db);
    // The file is read row by row and stored a batch at a time; a fault anywhere stores nothing.
    bool ok = ExcelHelper::readRows(
        fileName, true,
        [&](const QStringList& cells) {
            if (cells.size() > importedColumns.size()) {
                qWarning("customer import: a row of %lld cells, the list has %lld columns", qint64(cells.size()),
                    qint64(importedColumns.size()));
                return false;
            }
            if (cells.value(0).trimmed().isEmpty()) {
                ++result.emptyNames;
                return true;
            }
            return batch.add(cells);
        },
        nullptr,
        [&](qint64 read, qint64 size) {
            if (progress && size > 0)
                progress(int(read * 100 / size));
        });
    ok = ok && batch.flush();
    if (!ok || !db.commit()) {
        db.rollback();
        result = Result();
        return result;
    }
    result.ok = true;
    return result;
}

QString CustomerImporter::report(const Result& result)
{
    if (!result.ok)
        return tr("导入客户数据失败");
    QString text = tr("导入客户数据成功,共导入%1个客户").arg(result.stored);
    if (!result.duplicates.isEmpty())
        text += QLatin1Char('\n') + tr("以下名称已经存在,未导入:%1").arg(result.duplicates.join(QStringLiteral("、")));
    if (result.emptyNames > 0)
        text += QLatin1Char('\n') + tr("%1行没有名称,未导入").arg(result.emptyNames);
    return text;
}
