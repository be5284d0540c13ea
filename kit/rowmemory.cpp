/*
 * Ties a model's signals to the callbacks that drop remembered row data; the model is also the
 * receiver, so the connections end with it.
 */
#include "rowmemory.h"

#include <QAbstractItemModel>

void RowMemory::follow(QAbstractItemModel* model, const std::function<void()>& forgetAll,
    const std::function<void(int first, int last)>& forgetRows)
{
    // Forgetting again after the reset drops whatever was remembered from the old rows while it
    // ran.
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, model, forgetAll);
    QObject::connect(model, &QAbstractItemModel::modelReset, model, forgetAll);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, forgetAll);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, forgetAll);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, forgetAll);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, model, forgetAll);
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
        [forgetRows](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            forgetRows(topLeft.row(), bottomRight.row());
        });
}
