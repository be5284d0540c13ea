#pragma once

#include <QDate>
#include <QTableView>

class MakeLogModel;
class QAction;

// The work log list: the rows of one assignment day, or of a range of days narrowed by a keyword,
// in their order of the day. Rows move up and down, blank rows go in between, rows are deleted, and
// a row's step is marked finished or unfinished through the step records.
class MakeLogView : public QTableView {
    Q_OBJECT
public:
    explicit MakeLogView(QWidget* parent = nullptr);
    ~MakeLogView() override;

    MakeLogModel* logModel() const { return logs; }

public slots:
    void refresh();
    void del();
    void filterByKeyword(const QDate& from, const QDate& to, const QString& keyword);
    void filterByDate(const QDate& day);
    void up();
    void down();
    void insertBlank();
    void setFinished();
    void setUnfinish();

signals:
    // A step was finished or unfinished from the log: step lists reload.
    void needRefreshStepItemFinishedState();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The list read again here and now, after a change made here: the rows changed are at hand at once.
    void reloadNow();
    void writeCell(const QModelIndex& index, const QVariant& value);
    // Writes the changes the model holds and reloads, keeping the scroll positions; a refused write is
    // dropped, so the list shows what is stored.
    void saveChanges();
    void createActions();
    void applyFilter(const QString& filter);
    void move(int step);
    void finish(bool done);
    double priorityAt(int row) const;

    MakeLogModel* logs;
    QAction* delAction;
    QAction* upAction;
    QAction* downAction;
    QAction* blankAction;
    QAction* finishAction;
    QAction* unfinishAction;
};
