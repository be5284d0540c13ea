#pragma once

#include <functional>

class QAbstractItemModel;

// What a model remembers of its rows for showing them (tints, values read once) is forgotten as the rows
// change: all of it when rows come, go or move or the list is read anew, a row's part when its data
// changes. Connected before any view, a view asked to repaint reads the rows as they are now.
namespace RowMemory {
void follow(QAbstractItemModel* model, const std::function<void()>& forgetAll,
    const std::function<void(int first, int last)>& forgetRows);
}
