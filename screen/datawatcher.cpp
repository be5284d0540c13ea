#include "datawatcher.h"

#include "recordsql.h"
#include "runningstatement.h"

#include "dbconfig.h"
#include "dbconnection.h"
#include "ownconnection.h"
#include "screentables.h"
#include "serverwaitlimit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace workshop {

namespace {

    // Items with an open step; a step of an item that no longer exists counts for nothing.
    const char* const kInProduction
        = "FROM `order_item` WHERE `id` IN (SELECT `order_item_id` FROM `step_item` WHERE `end_time` IS NULL)";

} // namespace

DataWatcher::DataWatcher(QObject* parent)
    : QObject(parent)
{
}

DataWatcher::State DataWatcher::state() const
{
    return { first, items, built, failed, captionRow, stepList, pageRows, error };
}

void DataWatcher::setState(const State& state)
{
    first = state.first;
    items = state.items;
    built = state.built;
    failed = state.failed;
    captionRow = state.captions;
    stepList = state.steps;
    pageRows = state.rows;
    error = state.error;
}

QSqlDatabase DataWatcher::database() const
{
    return QSqlDatabase::database(
        connection.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connection, false);
}

void DataWatcher::setPageSize(int pageSize)
{
    size = qMax(1, pageSize);
}

int DataWatcher::pageCount() const
{
    return qMax(1, (items + size - 1) / size);
}

int DataWatcher::currentPage() const
{
    return first / size + 1;
}

void DataWatcher::setWatchStepList(const QStringList& names)
{
    stepList = names;
}

int DataWatcher::countUnfinishedItems(QSqlError* failure) const
{
    QSqlQuery q(database());
    if (q.exec(QStringLiteral("SELECT COUNT(*) ") + QLatin1String(kInProduction)) && q.next())
        return q.value(0).toInt();
    if (failure)
        *failure = q.lastError().isValid() ? q.lastError()
                                           : QSqlError(QString(), tr("计数没有结果"), QSqlError::UnknownError);
    return 0;
}

bool DataWatcher::clearOldData()
{
    return RecordSql::exec(database(), QStringLiteral("DELETE FROM `screen`"));
}

bool DataWatcher::watch()
{
    if (!running)
        return true;
    const QSqlDatabase db = database();
    return db.isOpen() ? running->begin(db) : !running->gone();
}

bool DataWatcher::turned(bool ok)
{
    if (running)
        running->end();
    return ok;
}

bool DataWatcher::scanData()
{
    return turned(watch() && turn(Move::Stay));
}

bool DataWatcher::toNextPage()
{
    if (!watch())
        return turned(false);
    // A connection not opened yet is opened by the turn.
    if (database().isOpen())
        clearOldData();
    return turned(turn(Move::Forward));
}

bool DataWatcher::toPrevPage()
{
    if (!watch())
        return turned(false);
    if (database().isOpen())
        clearOldData();
    return turned(turn(Move::Back));
}

bool DataWatcher::fail(const QString& what, const QSqlError& e)
{
    qWarning("screen page: %s failed: %s", qPrintable(what), qPrintable(e.text()));
    DbConfig config;
    config.load();
    error = DbConnection::describeError(e, config);
    return false;
}

bool DataWatcher::turn(Move move)
{
    // Until a first page stands on the screen, every turn builds the first one.
    if (!built)
        move = Move::Stay;
    // After a failure the connection is opened again first: a server that restarted has dropped it.
    bool ok = (!failed || (reopen() && watch())) && build(move);
    if (!ok && !failed && !(running && running->gone()))
        ok = reopen() && watch() && build(move);
    failed = !ok;
    if (ok) {
        built = true;
        error.clear();
    }
    return ok;
}

bool DataWatcher::reopen()
{
    // The link about to close is no longer the one to cut.
    if (running)
        running->end();
    if (!connection.isEmpty()) {
        // The turns' own connection is made anew from the program's, whose settings may have changed since.
        if (QSqlDatabase::contains(connection))
            QSqlDatabase::removeDatabase(connection);
        if (!openKeptConnection(QLatin1String(QSqlDatabase::defaultConnection), connection)) {
            const QSqlError e = QSqlDatabase::contains(connection) ? database().lastError() : QSqlError();
            if (QSqlDatabase::contains(connection))
                QSqlDatabase::removeDatabase(connection);
            if (!e.isValid()) {
                error = QCoreApplication::translate("DbConnection", "加载数据库驱动失败.");
                return false;
            }
            return fail(QStringLiteral("connection"), e);
        }
        createScreenTables(nullptr, connection);
        return true;
    }
    QSqlDatabase db = database();
    if (!db.isValid()) {
        error = QCoreApplication::translate("DbConnection", "加载数据库驱动失败.");
        return false;
    }
    db.close();
    if (!ServerWaitLimit::open(db, DbConnection::ConnectSeconds))
        return fail(QStringLiteral("connection"), db.lastError());
    // A start without the database could not make the screen tables.
    createScreenTables();
    return true;
}

bool DataWatcher::build(Move move)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return fail(QStringLiteral("connection"), db.lastError());
    QSqlQuery q(db);
    q.setForwardOnly(true);

    // The captions of the columns, read at every turn: a step renamed on any screen is watched from now on.
    if (!q.exec(QStringLiteral("SELECT * FROM `screen_label` ORDER BY `id` LIMIT 1")))
        return fail(QStringLiteral("caption row"), q.lastError());
    if (!q.next()) {
        error = tr("表头行不见了，下一次翻页时重新建立。");
        // The set-up of the next turn puts the caption row back.
        return false;
    }
    QStringList captions;
    // The record is made anew at each call: asked once.
    const int columns = q.record().count();
    for (int i = 0; i < columns; ++i)
        captions << q.value(i).toString();
    while (captions.size() < ScreenModel::ColumnCount)
        captions << QString();
    const QStringList steps = captions.mid(ScreenModel::ColExt1, 9);

    QSqlError countFailure;
    const int count = countUnfinishedItems(&countFailure);
    if (countFailure.isValid())
        return fail(QStringLiteral("count"), countFailure);

    int offset = first;
    const int lastPage = qMax(0, (count - 1) / size * size);
    switch (move) {
    case Move::Forward:
        offset = offset + size < count ? offset + size : 0;
        break;
    case Move::Back:
        offset = qMax(0, offset - size);
        break;
    case Move::Stay:
        break;
    }
    // Items that left production since the last turn may have taken the page away.
    offset = qMin(offset, lastPage);

    q.prepare(QStringLiteral("SELECT `id`, `order_code`, `customer`, `name`, `code`, `spec` ")
        + QLatin1String(kInProduction) + QStringLiteral(" ORDER BY `id` DESC LIMIT ? OFFSET ?"));
    q.addBindValue(size);
    q.addBindValue(offset);
    if (!q.exec())
        return fail(QStringLiteral("page"), q.lastError());
    QVector<ScreenRow> rows;
    while (q.next()) {
        ScreenRow row;
        row.orderItemId = q.value(0).toInt();
        row.orderCode = q.value(1).toString();
        row.customer = q.value(2).toString();
        row.product = q.value(3).toString();
        row.style = q.value(4).toString();
        row.size = q.value(5).toString();
        rows << row;
    }

    // Each item's watched steps as its screen record reads them, the page's steps read with one statement.
    QList<int> pageItems;
    for (const ScreenRow& row : std::as_const(rows))
        pageItems << row.orderItemId;
    QHash<int, QVector<ScreenModel::StepRow>> stepRows;
    QSqlError stepFailure;
    if (!ScreenModel::readStepRows(pageItems, steps, &stepRows, &stepFailure, db))
        return fail(QStringLiteral("steps"), stepFailure);
    for (ScreenRow& row : rows) {
        const QStringList states = ScreenModel::stepStates(steps, stepRows.value(row.orderItemId));
        for (int s = 0; s < int(std::size(row.ext)); ++s)
            row.ext[s] = s < states.size() ? states.at(s) : ScreenModel::noStepMarker();
    }

    captionRow = captions;
    setWatchStepList(steps);
    pageRows = rows;
    items = count;
    first = offset;
    return true;
}

} // namespace workshop
