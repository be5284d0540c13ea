#pragma once

#include <QTableView>

#include <functional>

class QAction;
class XHeaderView;

// The table view of every list: print preview, spreadsheet export, remembered hidden columns and
// a refresh that keeps the scroll position.
class XTableView : public QTableView {
    Q_OBJECT
public:
    explicit XTableView(QWidget* parent = nullptr);

    void setHeaderRenamable(bool on);
    QAction* printAction() const { return printAct; }
    QAction* exportAction() const { return exportAct; }

    // Re-applies the hidden columns stored under the view's object name.
    void setModel(QAbstractItemModel* model) override;

signals:
    void filterDone();
    void refreshed();

public slots:
    void print();
    void remberColumnState();
    virtual void refresh();
    void toExcel();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Reads the list again by `read` (a select, or a filter set on rows the model holds, which selects them),
    // keeping the scroll position, and tells it by refreshed().
    void reread(const std::function<void()>& read);

private:
    void restoreColumnState();

    XHeaderView* header;
    QAction* printAct;
    QAction* exportAct;
};
