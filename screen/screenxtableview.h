#pragma once

#include <QTableView>

namespace workshop {

class XHeaderView;

// The screen program's table view: a refresh that keeps the scroll position, and a header whose menu
// renames, hides and shows columns. Unlike the main program's list view it has no print, no spreadsheet
// export and no remembered column state.
class XTableView : public QTableView {
    Q_OBJECT
public:
    explicit XTableView(QWidget* parent = nullptr);

    XHeaderView* header() const { return headerView; }

signals:
    void filterDone();
    void refreshed();
    void renamed();

public slots:
    // Selects an SQL table model again, keeping the scroll position (clamped to the new rows).
    virtual void refresh();

private:
    XHeaderView* headerView;
};

} // namespace workshop
