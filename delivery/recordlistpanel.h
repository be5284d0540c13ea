#pragma once

#include <QDockWidget>
#include <QVariantList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimer;
class QToolButton;
class RecordListView;

// What the floating payment and delivery lists share: the list of a period (a number of months back
// from a day) or of one day, stepped day by day, a keyword filter that runs once typing pauses, the
// list printed and exported, and totals shown again whenever the list is read.
class RecordListPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit RecordListPanel(QWidget* parent = nullptr);

public slots:
    void filter();
    void goNext();
    void goPrev();
    void doMonthChange();
    // The totals of the list as it is now, from one statement over its condition.
    virtual void showStatistic() = 0;

protected:
    // The panel's widgets, from the kind's form.
    struct Fields {
        QComboBox* months;
        QDateEdit* from;
        QDateEdit* to;
        QDateEdit* day;
        QToolButton* search;
        QToolButton* prev;
        QToolButton* next;
        QLineEdit* keywords;
        QToolButton* excel;
        QToolButton* print;
        RecordListView* list;
    };
    // Called by the kind once its form is set up; lists every record until the first criterion changes.
    void bind(const Fields& fields);
    // Reads the one row of a totals statement over the list's condition on the list's own thread (ListPages),
    // or here for a list without one, and hands it to show; totals asked for one after the other are shown
    // in that order, so the last list's stay. The row is empty when the totals, or the list's rows before
    // them, could not be read: show then clears the totals, which never stay from an earlier list.
    void readTotals(const QString& statement, const std::function<void(const QVariantList& row)>& show);

private:
    Fields f {};
    QTimer* typingPause;
};
