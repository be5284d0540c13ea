#pragma once

#include "ui_stamake.h"
#include "xsqltabelmodel.h"

#include <QDateTime>
#include <QDialog>

class MakeGiveDlg;
class MakeLogDlg;
class StaMakeSearchPanel;

// The batch work assignment window: the production steps of all orders by day, time range, step,
// worker and keyword, with their totals; a selection of one step's rows goes to the work assignment
// dialog, and the work log window opens from here. It shows only for users who may assign work.
class StaMake : public QDialog, public Ui::StaMake {
    Q_OBJECT
public:
    explicit StaMake(QWidget* parent = nullptr);
    ~StaMake() override;

    void setVisible(bool visible) override;
    // Whether the logged-in user may assign work in batches.
    static bool mayAssign();

    StaMakeSearchPanel* searchPanel = nullptr;
    MakeGiveDlg* giveDlg = nullptr;
    MakeLogDlg* logDlg = nullptr;

signals:
    // Steps were finished, unfinished or assigned here: lists of the same steps elsewhere read them again.
    void stepsChanged();

public slots:
    void today();
    void viewAssociateLog(int stepItemId);
    void showStatistic();
    void showSearchPanel();
    void doGiveStuff();
    void showGiveLog();
    void refreshLogLog();
    void filter();
    void showAll();
    void toNext();
    void toPrev();

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void doDayChange();
    void listDay(const QDate& day);
    void refreshList();

private:
    void connectSignals();
    void fillChoiceLists();
    void refreshCodeList();
    // Sets the panel's time range to the range of every step, as the list's own thread read it (its first and
    // last start or end time); a range that could not be read leaves the panel as it is.
    void setRangeFromData(const XSqlTabelModel::FirstPage& range);
    void applyPrivileges();
    QString timeCondition() const;
    QString currentFilter;
    bool shownBefore = false;
};
