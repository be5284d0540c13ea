/*
 * Shows the step definitions in a table with five columns hidden by name, and can read them again
 * without losing the scroll position.
 */
#include "screenstepdefineview.h"

#include "columnfitter.h"
#include "fitdelegate.h"
#include "screenstepdefinemodel.h"

#include <QScrollBar>

namespace workshop {

StepDefineView::StepDefineView(QWidget* parent)
    : QTableView(parent)
    , steps(new StepDefineModel(this))
{
    setModel(steps);
    FitDelegate::install(this);
    steps->select();
    for (const char* column : { "id", "measure", "default_worker", "price", "unit" })
        hideColumn(steps->fieldIndex(QLatin1String(column)));
    ColumnFitter::fit(this);
}

void StepDefineView::refresh()
{
    // Taken before select(), which resets the model and can move the scroll bars.
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    steps->select();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

} // namespace workshop
