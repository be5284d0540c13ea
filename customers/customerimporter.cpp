#include "customerimporter.h"

#include "recordsql.h"

#include "customermodel.h"
#include "excelhelper.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

// A discount cell is empty, blank or a finite number as the file writes numbers.
bool discountReads(const QString& cell)
{
    if (cell.trimmed().isEmpty())
        return true;
    bool number = false;
    const double value = cell.trimmed().toDouble(&number);
    return number && std::isfinite(value);
}

// A row of the file with its sheet and row number, by which the user finds it.
struct SheetRow {
    QStringList cells;
    ExcelHelper::Place at;
};

// Stores the customers of the file a batch at a time, inside the caller's transaction.
class Batch {
public:
    Batch(CustomerImporter::Result& result, const QSqlDatabase& db)
        : result(result)
        , db(db)
    {
    }

    // Leaves out the names already stored or earlier in the file (one look-up through the name
    // key per batch), then stores the rest in one statement.
    bool store(const std::vector<SheetRow>& rows)
    {
        if (rows.empty())
            return true;
        QSet<QString> stored;
        {
            QSqlQuery& q = statement(nameChecks, int(rows.size()), [](int n) {
                return QStringLiteral("SELECT `name` FROM `customer` WHERE `name` IN (%1)")
                    .arg(QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')));
            });
            int at = 0;
            for (const SheetRow& row : rows)
                q.bindValue(at++, row.cells.at(0));
            if (!q.exec()) {
                qWarning("customer import: names not checked: %s", qPrintable(q.lastError().text()));
                result.error = tr("数据库没有回答：%1").arg(q.lastError().text());
                return false;
            }
            while (q.next())
                stored.insert(nameKey(q.value(0).toString()));
        }
        std::vector<const SheetRow*> fresh;
        for (const SheetRow& row : rows) {
            const QString key = nameKey(row.cells.at(0));
            if (stored.contains(key) || seen.contains(key)) {
                result.duplicates << row.cells.at(0);
                continue;
            }
            seen.insert(key);
            fresh.push_back(&row);
        }
        return insert(fresh);
    }

private:
    bool insert(const std::vector<const SheetRow*>& fresh)
    {
        if (fresh.empty())
            return true;
        for (const SheetRow* row : fresh) {
            if (!discountReads(row->cells.value(discountColumn))) {
                // Refused as the database refuses a cell, rather than stored as no discount.
                result.error = ExcelHelper::refusedCellText(db, QStringLiteral("customer"),
                    importedColumns.at(discountColumn), CustomerModel::caption(importedColumns.at(discountColumn)),
                    row->cells.value(discountColumn), discountColumn + 1, row->at, QSqlError());
                return false;
            }
        }
        // Literals escaped by the driver rather than bound values: a statement of many rows
        // parses faster as text than it binds, and the server's SQL mode is respected.
        if (insertHead.isEmpty()) {
            QStringList columns;
            for (const QString& c : importedColumns)
                columns << QLatin1Char('`') + c + QLatin1Char('`');
            insertHead = QStringLiteral("INSERT INTO `customer` (%1) VALUES ").arg(columns.join(QLatin1Char(',')));
        }
        QSqlDriver* driver = db.driver();
        QSqlField textField(QString(), QMetaType(QMetaType::QString));
        QString sql = insertHead;
        sql.reserve(insertHead.size() + int(fresh.size()) * 256);
        bool firstRow = true;
        for (const SheetRow* row : fresh) {
            const QStringList* cells = &row->cells;
            sql += firstRow ? QLatin1String("(") : QLatin1String(",(");
            firstRow = false;
            for (int c = 0; c < importedColumns.size(); ++c) {
                if (c > 0)
                    sql += QLatin1Char(',');
                const QString text = c < cells->size() ? cells->at(c) : QString();
                // An empty cell stands for no value: it stays empty rather than becoming a 0 or an
                // empty text. A cell of blanks is a text like any other and comes back as it went out.
                if (text.isEmpty() || (c == discountColumn && text.trimmed().isEmpty())) {
                    sql += QLatin1String("NULL");
                } else if (c == discountColumn) {
                    // Every digit the file holds goes in: the number as the shortest text that
                    // reads back the same, never six significant digits.
                    sql += QString::number(text.trimmed().toDouble(), 'g', QLocale::FloatingPointShortest);
                } else {
                    textField.setValue(text);
                    sql += driver->formatValue(textField);
                }
            }
            sql += QLatin1Char(')');
        }
        QSqlQuery q(db);
        if (!RecordSql::run(db, q, sql)) {
            result.error
                = RecordSql::lastRestoreRefused() ? RecordSql::failureText() : refusedCell(fresh, q.lastError());
            if (result.error.isEmpty())
                result.error = tr("数据库没有接受这些客户：%1").arg(q.lastError().text());
            return false;
        }
        result.stored += int(fresh.size());
        return true;
    }

    // The cell the server refused, as the user finds it in the file; empty when the error names no
    // column of a row of the statement.
    QString refusedCell(const std::vector<const SheetRow*>& fresh, const QSqlError& error) const
    {
        const int row = ExcelHelper::refusedRow(error);
        const int column = int(importedColumns.indexOf(ExcelHelper::refusedColumn(error)));
        if (row < 1 || row > int(fresh.size()) || column < 0)
            return QString();
        const SheetRow* refused = fresh.at(size_t(row - 1));
        return ExcelHelper::refusedCellText(db, QStringLiteral("customer"), importedColumns.at(column),
            CustomerModel::caption(importedColumns.at(column)), refused->cells.value(column), column + 1, refused->at,
            error);
    }

    // A statement for n rows, prepared once for the full batches that make up most of a file;
    // the last, shorter batch of a file prepares its own.
    struct Prepared {
        int rows = 0;
        std::unique_ptr<QSqlQuery> query;
    };
    QSqlQuery& statement(Prepared& prepared, int n, const std::function<QString(int)>& text)
    {
        if (!prepared.query || prepared.rows != n) {
            prepared.query = std::make_unique<QSqlQuery>(db);
            prepared.query->prepare(text(n));
            prepared.rows = n;
        }
        return *prepared.query;
    }

    CustomerImporter::Result& result;
    QSqlDatabase db;
    Prepared nameChecks;
    QString insertHead;
    QSet<QString> seen;
};

// Hands the batches read from the file on from the reading thread to the storing one. Reading
// runs ahead by a few batches at most, so a large file never sits in memory whole.
class BatchQueue {
public:
    // False when the other side has stopped: the reader then stops reading.
    bool put(std::vector<SheetRow>&& batch)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stopped || queue.size() < maxWaiting; });
        if (stopped)
            return false;
        queue.push_back(std::move(batch));
        changed.notify_all();
        return true;
    }
    // The reader is done: ok tells whether the whole file was read.
    void close(bool ok)
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        readOk = ok;
        changed.notify_all();
    }
    // The storing side gives up: the reader stops at its next batch.
    void stop()
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        changed.notify_all();
    }
    // The next batch, or false once the reader is done and every batch was taken.
    bool take(std::vector<SheetRow>* batch)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return closed || !queue.empty(); });
        if (queue.empty())
            return false;
        *batch = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
        return true;
    }
    bool readCompletely()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return closed && readOk;
    }

private:
    static constexpr size_t maxWaiting = 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<SheetRow>> queue;
    bool closed = false;
    bool readOk = false;
    bool stopped = false;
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
    TransactionGuard guard(db);
    if (!guard.isActive()) {
        qWarning("customer import: no transaction");
        result.error = tr("无法开始数据库事务：%1").arg(db.lastError().text());
        return result;
    }
    // The file is parsed on a thread of its own while this one stores what was read before, so
    // the two costs overlap; a fault on either side stores nothing.
    BatchQueue queue;
    std::atomic<int> percentRead { 0 };
    int emptyNames = 0;
    int emptyRows = 0;
    // Written by the reading thread, read after it was joined.
    QString readError;
    std::thread reader([&] {
        std::vector<SheetRow> rows;
        ExcelHelper::Place place;
        bool ok = ExcelHelper::readRows(
            fileName, true,
            [&](const QStringList& cells) {
                if (cells.value(0).trimmed().isEmpty()) {
                    ++emptyNames;
                    return true;
                }
                rows.push_back({ cells, place });
                if (int(rows.size()) < rowsPerStatement)
                    return true;
                const bool taken = queue.put(std::move(rows));
                rows = std::vector<SheetRow>();
                return taken;
            },
            &readError,
            [&](qint64 read, qint64 size) {
                if (size > 0)
                    percentRead = int(read * 100 / size);
            },
            int(importedColumns.size()), &emptyRows, &place);
        if (ok && !rows.empty())
            ok = queue.put(std::move(rows));
        queue.close(ok);
    });
    Batch batch(result, db);
    bool ok = true;
    std::vector<SheetRow> rows;
    while (queue.take(&rows)) {
        if (ok && !batch.store(rows)) {
            ok = false;
            queue.stop();
        }
        if (progress)
            progress(percentRead);
    }
    reader.join();
    ok = ok && queue.readCompletely();
    result.emptyNames = emptyNames;
    result.emptyRows = emptyRows;
    if (ok && !guard.commit())
        result.error = tr("数据库没有保存这些客户：%1").arg(db.lastError().text());
    else if (!ok && result.error.isEmpty())
        result.error = readError;
    if (!ok || !result.error.isEmpty()) {
        guard.rollback();
        const QString error = result.error;
        result = Result();
        result.error = error;
        return result;
    }
    result.ok = true;
    return result;
}

QString CustomerImporter::report(const Result& result)
{
    if (!result.ok)
        return result.error.isEmpty() ? tr("导入客户数据失败")
                                      : tr("导入客户数据失败") + QLatin1Char('\n') + result.error;
    QString text = tr("导入客户数据成功,共导入%1个客户").arg(result.stored);
    if (!result.duplicates.isEmpty())
        text += QLatin1Char('\n') + tr("以下名称已经存在,未导入:%1").arg(result.duplicates.join(QStringLiteral("、")));
    if (result.emptyNames > 0)
        text += QLatin1Char('\n') + tr("%1行没有名称,未导入").arg(result.emptyNames);
    if (result.emptyRows > 0)
        text += QLatin1Char('\n') + tr("%1行是空行,未导入").arg(result.emptyRows);
    return text;
}
