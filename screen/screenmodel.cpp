#include "screenmodel.h"

namespace workshop {

ScreenModel::ScreenModel(QObject* parent)
    : XSqlTabelModel(parent)
{
    // The table names the caption table `screen_label`; its own rows are never read.
    setTable(QStringLiteral("screen"));
}

void ScreenModel::setPage(const QStringList& captions, const QVector<ScreenRow>& rows)
{
    beginResetModel();
    pageRows = rows;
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
    if (!index.isValid() || index.row() >= pageRows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const ScreenRow& row = pageRows.at(index.row());
    auto text = [](const QString& value) { return value.isNull() ? QVariant() : QVariant(value); };
    switch (index.column()) {
    case ColOrderItemId:
        return row.orderItemId;
    case ColOrderCode:
        return text(row.orderCode);
    case ColCustomer:
        return text(row.customer);
    case ColProduct:
        return text(row.product);
    case ColStyle:
        return text(row.style);
    case ColSize:
        return text(row.size);
    default:
        if (index.column() >= ColExt1 && index.column() <= ColExt9)
            return text(row.ext[index.column() - ColExt1]);
        // id, current step and note: the page has none.
        return QVariant();
    }
}

Qt::ItemFlags ScreenModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant ScreenModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && !pageCaptions.isEmpty())
        return section >= 0 && section < pageCaptions.size() ? QVariant(pageCaptions.at(section)) : QVariant();
    return XSqlTabelModel::headerData(section, orientation, role);
}

bool ScreenModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (!XSqlTabelModel::setHeaderData(section, orientation, value, role))
        return false;
    if (role == Qt::EditRole && section < pageCaptions.size()) {
        pageCaptions[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
    }
    return true;
}

bool ScreenModel::select()
{
    beginResetModel();
    endResetModel();
    return true;
}

} // namespace workshop
