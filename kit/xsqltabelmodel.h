#pragma once

#include <QSqlTableModel>

// A table model whose column captions live in the database, in a companion table named after
// the table with "_label" appended: its first row holds one caption per column. A caption renamed
// on one workstation shows on every other.
class XSqlTabelModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit XSqlTabelModel(QObject* parent = nullptr);

    // Horizontal display captions are read from the caption table at every request, so a renamed
    // caption shows at the next repaint; the field name stands in while that table is missing or empty.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The edit role writes the caption into every row of the caption table; other roles only
    // announce a change.
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

    // The caption table's name: the table name without backquotes, with "_label" appended.
    QString labelTableName() const;
};
