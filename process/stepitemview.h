#pragma once

#include <QTableView>

class QAction;
class StepItemModel;

// The table of production steps: lists the steps of one order line, of one day or of any filter, and
// registers a step as started, finished or unfinished, gives it a worker, edits, adds and deletes
// steps. Every command tests its privilege itself; whoever shows the view only chooses what it lists.
class StepItemView : public QTableView {
    Q_OBJECT
public:
    explicit StepItemView(QWidget* parent = nullptr);
    ~StepItemView() override;

    // Greys or enables the six entries of the context menu.
    void setActionsEnabled(bool enabled);
    StepItemModel* stepModel() const { return steps; }

    bool showGiveActions = true;

public slots:
    void showStepItems(int orderItemId);
    // The same, the rows read on the list's own thread (searchInBackground).
    void showStepItemsInBackground(int orderItemId);
    void doFilter(const QString& filter);
    // The same, the first page read on the list's own thread (ListPages): for a search over every step. The
    // rows shown stay until the new ones come.
    void searchInBackground(const QString& filter);
    // Whether the rows of the last search have not come yet.
    bool isReadingRows() const;
    void filterByStartDate(const QDate& day);
    void refresh();
    // Writes the cell changes the model holds for its row and reloads, the scroll positions kept and the
    // columns fitted to what they hold now. A refused write is dropped, so the list shows what is stored;
    // false then.
    bool submitChanges();
    void addQuickly(int orderItemId);
    void addSlowly(int orderItemId);
    void edit();
    void del();
    void setStarted();
    void setFinished();
    void setUnFinished();
    void browseWorker();
    void doGive();
    void viewAssociatedLog();
    void toExcel();

signals:
    void finished(bool finished);
    // A step was added, edited or deleted here (finishing and starting say finished()).
    void stepsEdited();
    void give();
    void needShowAssignedLog(int stepItemId);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createActions();
    void fitColumns();
    // The id of the current row; -1 when there is none.
    int currentId() const;
    bool allowed(const char* privilege, const QString& refusal);
    void finish(bool finished);

    StepItemModel* steps;
    QAction* finishAction;
    QAction* browseWorkerAction;
    QAction* unFinishAction;
    QAction* setStartAction;
    QAction* giveAction;
    QAction* viewLogAction;
};
