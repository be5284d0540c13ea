/*
 * Holds one page of the screen in memory as a table model, and also gives record access to single
 * rows of `screen`. A page arrives whole through setPage; data, setData and headerData then work
 * on pageRows and pageCaptions, while a caption edit goes through the base model first. Step texts
 * are made in two stages: readStepRows fetches the steps of several items with one statement, and
 * stepStates turns the rows of one item into texts. The page and the record fields are separate
 * state: setPage leaves the fields alone, and load leaves the page alone.
 */
#include "screenmodel.h"

#include "recordsql.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace workshop {

ScreenModel::ScreenModel(QObject* parent)
    : XSqlTabelModel(parent)
{
    // The table names the caption table `screen_label`; its own rows are never read.
    setTable(QStringLiteral("screen"));
}

ScreenModel::ScreenModel(int rowId)
    : XSqlTabelModel(nullptr)
{
    // With a negative id nothing is read, and the member keeps its initial -1 whatever negative
    // number was passed.
    if (rowId >= 0)
        load(rowId);
}

void ScreenModel::describeColumns(RecordColumns& c)
{
    c("order_item_id", order_item_id)("order_code", order_code)("customer", customer)("product", product)(
        "style", style)("size", size)("ext1", ext1)("ext2", ext2)("ext3", ext3)("ext4", ext4)("ext5", ext5)(
        "ext6", ext6)("ext7", ext7)("ext8", ext8)("ext9", ext9)("current_step", current_step)("note", note);
}

void ScreenModel::load(int rowId)
{
    id = rowId;
    loadRecord(rowId);
}

bool ScreenModel::save()
{
    return saveRecord();
}

// The static delete is given only the number, so this record's fields and its id stay as they
// were.
bool ScreenModel::remove()
{
    return remove(id);
}

bool ScreenModel::remove(int rowId)
{
    return Record::removeRow(QStringLiteral("screen"), rowId);
}

void ScreenModel::resetId()
{
    forgetStoredRow();
}

bool ScreenModel::readStepRows(
    const QList<int>& orderItemIds, const QStringList& steps, QHash<int, QVector<StepRow>>* rows, QSqlError* failure,
    const QSqlDatabase& db)
{
    rows->clear();
    // Names past the ninth are dropped: 12 names give 9, 4 names give 4. stepStates makes the same
    // cut, so bit i and state i belong to the same name.
    const int count = int(qMin<qsizetype>(steps.size(), WatchedSteps));
    if (count == 0 || orderItemIds.isEmpty())
        return true;
    // The server compares the names, as it does everywhere else: each row says which of the names it
    // bears. A step name is a caption anyone can rename: it goes in as a value, quotes and all.
    QStringList matches;
    // Bound in the order of the placeholders: the names for the compared columns, the item ids,
    // then the names again for the last IN. Two names and three items make 2 + 3 + 2 = 7 values.
    QVariantList values;
    for (int i = 0; i < count; ++i) {
        matches << QStringLiteral("`name` = ?");
        values << steps.at(i);
    }
    for (const int id : orderItemIds)
        values << id;
    for (int i = 0; i < count; ++i)
        values << steps.at(i);
    // A Qt connection belongs to the thread that created it, so a caller on another thread has to
    // pass its own.
    const QSqlDatabase on = db.isValid() ? db : QSqlDatabase::database();
    QSqlQuery q(on);
    q.setForwardOnly(true);
    if (!RecordSql::run(on, q,
            QStringLiteral("SELECT `order_item_id`, `end_time`, %1 FROM `step_item` WHERE `order_item_id` IN (%2) AND "
                           "`name` IN (%3) ORDER BY `id`")
                .arg(matches.join(QStringLiteral(", ")), RecordSql::marks(int(orderItemIds.size())),
                    RecordSql::marks(count)),
            values)) {
        if (failure)
            *failure = q.lastError();
        return false;
    }
    while (q.next()) {
        StepRow row;
        row.end = q.value(1);
        row.names.resize(count);
        // Columns 0 and 1 are the item and the end time, so the comparison with name i is in
        // column 2 + i; with three names these are columns 2 to 4.
        for (int i = 0; i < count; ++i)
            row.names.setBit(i, q.value(2 + i).toInt() == 1);
        (*rows)[q.value(0).toInt()] << row;
    }
    return true;
}

bool ScreenModel::fillStepTimes(const QStringList& steps, QSqlError* failure)
{
    QHash<int, QVector<StepRow>> rows;
    if (!readStepRows({ order_item_id }, steps, &rows, failure)) {
        // All nine columns are cleared, not just those with a name, so no text of an earlier
        // lookup passes for this item's state.
        for (QString* column : extColumns())
            *column = QString();
        return false;
    }
    // An item without a matching step has no entry in the hash; value() then gives an empty list,
    // and each watched name gets the marker.
    fillStepTimes(steps, rows.value(order_item_id));
    return true;
}

void ScreenModel::fillStepTimes(const QStringList& steps, const QVector<StepRow>& rows)
{
    const QVector<QString*> columns = extColumns();
    const QStringList states = stepStates(steps, rows);
    // Only columns with a name are written: with four names, ext5 to ext9 keep what they held.
    for (int i = 0; i < states.size() && i < columns.size(); ++i)
        *columns[i] = states.at(i);
}

QStringList ScreenModel::stepStates(const QStringList& steps, const QVector<StepRow>& rows)
{
    const int count = int(qMin<qsizetype>(steps.size(), WatchedSteps));
    QStringList states;
    for (int i = 0; i < count; ++i)
        states << noStepMarker();
    // The rows in the order they were stored: of two steps of one name the one stored first decides.
    QVector<bool> decided(count, false);
    for (const StepRow& row : rows) {
        // A zero date or an unreadable time counts as not finished.
        const QDateTime end = row.end.toDateTime();
        const QString state = end.isValid() ? end.toString(timeFormat()) : QString();
        // The search goes on after a match, because one row can bear several of the names, for
        // instance when the list holds the same name twice.
        for (int i = 0; i < count && i < row.names.size(); ++i) {
            if (decided[i] || !row.names.testBit(i))
                continue;
            // Set for an unfinished step too: if the first of two steps of one name is open and
            // the second finished, the text stays null.
            decided[i] = true;
            states[i] = state;
        }
    }
    return states;
}

QVector<QString*> ScreenModel::extColumns()
{
    // The position decides which name goes where: steps.at(0) belongs to ext1. The pointers lead
    // into this object and are valid only as long as it lives.
    return { &ext1, &ext2, &ext3, &ext4, &ext5, &ext6, &ext7, &ext8, &ext9 };
}

void ScreenModel::setPage(const QStringList& captions, const QVector<ScreenRow>& rows)
{
    beginResetModel();
    pageRows = rows;
    // Compared before the assignment below, which would make the two lists equal. The signal waits
    // until the reset has ended, so that views ask for the captions of the new page.
    const bool captionsChanged = captions != pageCaptions;
    pageCaptions = captions;
    endResetModel();
    if (captionsChanged)
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ScreenModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(pageRows.size());
}

int ScreenModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant ScreenModel::data(const QModelIndex& index, int role) const
{
    // An index taken before a page change can lie beyond the end of a shorter page, hence the
    // check of the row.
    if (!index.isValid() || index.row() >= pageRows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const ScreenRow& row = pageRows.at(index.row());
    if (index.column() == ColOrderItemId)
        return row.orderItemId;
    // The page is not stored: its rows have no id.
    const QString* cell = cellOf(row, index.column());
    // A null text becomes a null QVariant, so an open step stays distinct from a cell holding an
    // empty text.
    return cell && !cell->isNull() ? QVariant(*cell) : QVariant();
}

const QString* ScreenModel::cellOf(const ScreenRow& row, int column)
{
    switch (column) {
    case ColOrderCode:
        return &row.orderCode;
    case ColCustomer:
        return &row.customer;
    case ColProduct:
        return &row.product;
    case ColStyle:
        return &row.style;
    case ColSize:
        return &row.size;
    case ColCurrentStep:
        return &row.currentStep;
    case ColNote:
        return &row.note;
    default:
        // The step columns are contiguous, so the offset is the array index: column 9 gives ext[9
        // - 7], the third step.
        return column >= ColExt1 && column <= ColExt9 ? &row.ext[column - ColExt1] : nullptr;
    }
}

Qt::ItemFlags ScreenModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // id and order item are the row's identity, hidden in the view.
    return index.column() >= ColOrderCode ? shown | Qt::ItemIsEditable : shown;
}

bool ScreenModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the edit role writes. The non-const access to pageRows below detaches the vector, so a
    // list still shared with the caller of setPage does not change.
    if (!index.isValid() || role != Qt::EditRole || index.row() >= pageRows.size())
        return false;
    // The page itself is being changed here, so its cell may be written.
    auto* cell = const_cast<QString*>(cellOf(pageRows[index.row()], index.column()));
    if (!cell)
        return false;
    *cell = value.isNull() ? QString() : value.toString();
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}

bool ScreenModel::submit()
{
    return true;
}

QVariant ScreenModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Once a page has captions, a section outside them gets a null value and not the base model's
    // caption.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && !pageCaptions.isEmpty())
        return section >= 0 && section < pageCaptions.size() ? QVariant(pageCaptions.at(section)) : QVariant();
    return XSqlTabelModel::headerData(section, orientation, role);
}

bool ScreenModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // The base model goes first: if it refuses the caption, the page keeps the old one.
    if (!XSqlTabelModel::setHeaderData(section, orientation, value, role))
        return false;
    // Before the first page the list is empty and this step is skipped; headerData then still
    // answers from the base model.
    if (role == Qt::EditRole && section < pageCaptions.size()) {
        pageCaptions[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
    }
    return true;
}

bool ScreenModel::select()
{
    // The empty reset makes attached views ask for the row count and cells again; they also lose
    // their selection.
    beginResetModel();
    endResetModel();
    return true;
}

} // namespace workshop
