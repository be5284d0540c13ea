#pragma once

#include <QAbstractItemModel>
#include <QStringList>

class GroupTreeItem;

// The editable tree of design groups, built from the indented text of the group table.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    TreeModel(const QStringList& headers, const QString& data, QObject* parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int position, int columns, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int position, int columns, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    GroupTreeItem* getItem(const QModelIndex& index) const;
    // Rewrites the group table from the tree in one transaction; false when it failed (the
    // table then keeps its rows). A successful save clears the modified mark.
    bool save();
    // Whether the tree was changed since it was built or last saved.
    bool isModified() const { return m_modified; }

private:
    void setupModelData(const QStringList& lines, GroupTreeItem* parent);

    GroupTreeItem* rootItem;
    bool m_modified = false;
};
