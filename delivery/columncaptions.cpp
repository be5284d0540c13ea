/*
 * Sets header captions by field name rather than column position, so they stay right when the
 * table's columns move.
 */
#include "columncaptions.h"

#include <QSqlTableModel>

void setColumnCaptions(QSqlTableModel* model, std::initializer_list<ColumnCaption> captions)
{
    // The model's table must be set before, because fieldIndex() finds names only in a known
    // table.
    for (const ColumnCaption& c : captions)
        model->setHeaderData(model->fieldIndex(QLatin1String(c.field)), Qt::Horizontal,
            model->metaObject()->tr(c.caption, nullptr), Qt::EditRole);
}
