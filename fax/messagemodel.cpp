/*
 * Keeps the fax messages in the database, both as the rows of a scrolling list and as single
 * records, and files faxes together with their documents. addMessage() converts a file, then
 * writes the message row and the shared copy in one transaction; fileSent() either changes the
 * existing row or calls addMessage() for a new one. The box texts and the trash mark defined here
 * are stored in the rows and compared in SQL, so the filters of the list depend on them too.
 */
#include "messagemodel.h"

#include "faxfile.h"
#include "faxsharemodel.h"
#include "listpages.h"
#include "phonebookmodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "shippedschema.h"
#include "transactionguard.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

MessageModel::MessageModel(QObject* parent)
    : LookupListModel(QStringLiteral("message"), parent,
        { { "title", tr("标题") }, { "fax_num", tr("传真号") }, { "customer", tr("客户") },
            { "message_type", tr("消息类型") }, { "schedule_time", tr("计划时间") }, { "finish_time", tr("时间") },
            { "fax_file", QStringLiteral("FaxFile") }, { "note", tr("备注") }, { "state", tr("状态") } })
{
}

MessageModel::MessageModel(int rowId)
    : LookupListModel(QStringLiteral("message"))
{
    // A negative id loads nothing and leaves the fields empty, ready to be filled for a new row.
    if (rowId >= 0)
        load(rowId);
}

void MessageModel::describeColumns(RecordColumns& c)
{
    c("title", title)("fax_num", fax_num)("customer", customer)("message_type", message_type)(
        "schedule_time", schedule_time)("finish_time", finish_time)("fax_file", fax_file)("state", state)("note", note)(
        "is_trash", is_trash);
}

QVariant MessageModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole)
        return LookupListModel::data(index, role);
    // The colour follows the row's state cell whichever column is asked for, so the whole row is
    // tinted. The text must match in full: a progress text such as "Dialing~40" falls through to
    // the base class.
    const QString text = LookupListModel::data(this->index(index.row(), StateColumn, index.parent())).toString();
    if (text == tr("发送成功!") || text == tr("接收成功!"))
        return QColor(255, 170, 127, 255);
    if (text == tr("发送失败!") || text == tr("接收失败!"))
        return QColor(210, 230, 210, 128);
    return LookupListModel::data(index, role);
}

bool MessageModel::remove(int rowId)
{
    return Record::removeRow(QStringLiteral("message"), rowId);
}

bool MessageModel::createTable()
{
    // The name is compared without regard to case, so a table listed as "MESSAGE" also counts as
    // present.
    if (QSqlDatabase::database().tables().contains(QStringLiteral("message"), Qt::CaseInsensitive))
        return false;
    const QString statement = ShippedSchema::createStatement(QStringLiteral("message"));
    return !statement.isEmpty() && RecordSql::exec(statement);
}

QString MessageModel::inboxType()
{
    return tr("收件");
}

QString MessageModel::outboxType()
{
    return tr("发件");
}

QString MessageModel::draftType()
{
    return tr("草稿");
}

QString MessageModel::trashMark()
{
    // Rows outside the trash hold NULL, as addMessage() files them, or "no", as a restored message
    // does.
    return QStringLiteral("yes");
}

bool MessageModel::addMessage(const QString& faxNum, const QString& filePath, const QString& messageType,
    QString* error, const QString& connection, const QString& state)
{
    QSqlDatabase db = connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(connection);
    const QString number = faxNum.left(kFaxNumLength);
    QString reason;
    // The conversion comes before the transaction and yields a base name in the fax folder. When
    // it fails there is no new file and no row to take back, so the return here does not go
    // through fail().
    const QString name = convertToFaxTiff(filePath, &reason);
    if (name.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    const QString local = faxFilePath(name);
    QFile file(local);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    const QString customer = PhoneBookModel::nameFor(number, connection);

    // Empty until the transaction is begun, because fail() also serves the steps before it and may
    // roll back only what was started.
    std::optional<TransactionGuard> guard;
    auto fail = [&](const QString& why) {
        if (guard)
            guard->rollback();
        // The converted file is outside the transaction; a rollback would leave it behind in the
        // fax folder without a row.
        QFile::remove(local);
        if (error)
            *error = why;
        qWarning("fax: filing %s failed: %s", qPrintable(filePath), qPrintable(why));
        return false;
    };
    // A file that could not be opened leaves bytes empty as well, so both cases stop here and no
    // empty shared copy is stored.
    if (bytes.isEmpty())
        return fail(tr("无法读取传真文件 %1").arg(local));
    guard.emplace(db);
    if (!guard->isActive())
        return fail(db.lastError().text());
    // The || chain stops at the first failure, so the commit is reached only after both inserts.
    // The failure text is an argument of fail() and therefore read before the rollback inside it.
    // An empty customer or state is bound as a typed null and stored as NULL, not as ''.
    if (!RecordSql::exec(db,
            QStringLiteral("INSERT INTO `message` (`title`, `fax_num`, `customer`, `message_type`, "
                           "`schedule_time`, `finish_time`, `fax_file`, `state`, `note`, `is_trash`) "
                           "VALUES (NULL, ?, ?, ?, NULL, ?, ?, ?, NULL, NULL)"),
            { number, customer.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(customer), messageType,
                QDateTime::currentDateTime(), name,
                state.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(state) })
        || !RecordSql::exec(
            db, QStringLiteral("INSERT INTO `fax_share` (`file_name`, `file_data`) VALUES (?, ?)"), { name, bytes })
        || !guard->commit())
        return fail(RecordSql::failureText());
    return true;
}

bool MessageModel::setState(int id, const QString& state, QString* error, const QString& connection)
{
    QSqlQuery q(connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(connection));
    // An UPDATE that matches no row is not an SQL error, so a message deleted meanwhile does not
    // by itself give a database error here.
    if (RecordSql::execBound(q, QStringLiteral("UPDATE `message` SET `state` = ? WHERE `id` = ?"), { state, id }))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool MessageModel::fileSent(
    int id, const QString& faxNum, const QString& filePath, QString* error, const QString& connection)
{
    QSqlDatabase db = connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(connection);
    QSqlQuery row(db);
    if (!RecordSql::execBound(row, QStringLiteral("SELECT `message_type` FROM `message` WHERE `id` = ?"), { id })) {
        if (error)
            *error = row.lastError().text();
        return false;
    }
    const bool found = row.next();
    // A message that is gone has no row to mark, so setState() is skipped and only the outbox row
    // is added. For a received fax the state is written first, and its failure keeps addMessage()
    // from running.
    if (!found || row.value(0).toString() == inboxType())
        return (!found || setState(id, sentState(), error, connection))
            && addMessage(faxNum, filePath, outboxType(), error, connection);
    // The number is cut as in addMessage(), so both ways of filing look up the same phone book
    // entry.
    const QString customer = PhoneBookModel::nameFor(faxNum.left(kFaxNumLength), connection);
    QSqlQuery move(db);
    // NULLIF turns a customer of '' into NULL and COALESCE then takes the phone book's name: ''
    // with "Smith" found becomes "Smith", a customer already there stays, and with neither the
    // column is NULL.
    if (RecordSql::execBound(move,
            QStringLiteral("UPDATE `message` SET `message_type` = ?, `state` = ?, `finish_time` = ?, "
                           "`customer` = COALESCE(NULLIF(`customer`, ''), ?) WHERE `id` = ?"),
            { outboxType(), sentState(), QDateTime::currentDateTime(),
                customer.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(customer), id }))
        return true;
    if (error)
        *error = move.lastError().text();
    return false;
}

QString MessageModel::sentState()
{
    return tr("发送成功!");
}

QString MessageModel::failedState(const QString& reason)
{
    return tr("发送失败: %1").arg(readableError(reason));
}

QString MessageModel::readableError(const QString& text)
{
    // The phrases are searched for anywhere in the text, since an engine's message may have more
    // around them. A text with none of them comes back unchanged.
    QString s = text;
    if (s.contains(QLatin1String("Error reading TIFF file")))
        s = tr("读取传真文件出错!");
    if (s.contains(QLatin1String("NO DIALTONE")))
        s = tr("没有拨号音，可能是电话线没有插好!");
    if (s.contains(QLatin1String("Incompatible TIFF")))
        s = tr("传真文件格式不兼容");
    return s;
}

void MessageModel::countMessages(int& received, int& sent, int& drafts, int& trash)
{
    // The list is read by position below: received, sent, drafts, trash. A failed count appends
    // nothing and would shift the later ones, so fewer than four values means that no output is
    // written.
    QList<int> counts;
    for (const QString& type : { inboxType(), outboxType(), draftType() }) {
        // In SQL, NULL != 'yes' is not true but NULL, so without the IS NULL part freshly filed
        // messages would be missing from the counts.
        const QVariant n = RecordSql::value(QStringLiteral("SELECT count(*) FROM `message` WHERE `message_type` = ? "
                                                           "AND (`is_trash` != ? OR `is_trash` IS NULL)"),
            { type, trashMark() });
        if (n.isValid())
            counts << n.toInt();
    }
    const QVariant n
        = RecordSql::value(QStringLiteral("SELECT count(*) FROM `message` WHERE `is_trash` = ?"), { trashMark() });
    if (n.isValid())
        counts << n.toInt();
    if (counts.size() != 4)
        return;
    received = counts.at(0);
    sent = counts.at(1);
    drafts = counts.at(2);
    trash = counts.at(3);
}

void MessageModel::getFaxFileAndNum(QString& faxNum, QString& filePath, int rowId)
{
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `fax_file`, `fax_num` FROM `message` WHERE `id` = ?"), { rowId }, &row))
        return;
    const QString name = row.at(0).toString();
    // The file is fetched before its path is handed out, so that the caller can open it at once.
    FaxShareModel::fetchToFaxFolder(name);
    filePath = faxFilePath(name);
    faxNum = row.at(1).toString();
}

QString MessageModel::getFaxFile(int rowId)
{
    return RecordSql::value(QStringLiteral("SELECT `fax_file` FROM `message` WHERE `id` = ?"), { rowId }).toString();
}

bool MessageModel::saveWithFile(const QString& fileName, const QByteArray& bytes)
{
    // The share record is made inside the callback, so a run of it starts with a new row (-1)
    // rather than one already saved. A false from either save() is the callback's result; without
    // a file name the message row alone is stored.
    return RetryingTransaction::run({ this }, [&] {
        if (!save())
            return false;
        if (fileName.isEmpty())
            return true;
        FaxShareModel share(-1);
        share.file_name = fileName;
        share.file_data = bytes;
        return share.save();
    });
}

bool MessageModel::select()
{
    return ListPages::select(this, selectStatement());
}

void MessageModel::fetchMore(const QModelIndex& parent)
{
    // The base class fetches the page only when ListPages reports that it did not take the
    // request.
    if (!ListPages::fetchMoreElsewhere(this, parent))
        LookupListModel::fetchMore(parent);
}
