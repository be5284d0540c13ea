#pragma once

#include "ui_statisticpanel.h"

#include <QDockWidget>
#include <QList>

#include <atomic>
#include <memory>

class QThread;
class StatisticWorker;
struct OrderTotals;

// Dock with the brief statistics of the orders the order list shows. The sums are read off the window's
// thread: the list never waits for its dock, and the figures follow a moment later. The dock keeps a thread
// and a connection of its own from its first list to its end, so that a change of list costs its statements
// only; a connection the server dropped meanwhile is opened anew.
class StatisticPanel : public QDockWidget, public Ui::StatisticPanel {
    Q_OBJECT
public:
    explicit StatisticPanel(QWidget* parent = nullptr);
    ~StatisticPanel() override;

    // Sums money, received money, quantity, door leaves and door sets of those orders. A later call drops
    // the work of an earlier one: only the last list's figures are shown.
    void showStatistic(const QList<int>& orderIds);
    // The same, under the name the main window's order list hands its orders to.
    void setOrders(const QList<int>& orderIds) { showStatistic(orderIds); }
    // The same for the orders a select of their ids lists, read with the sums off the window's thread: the ids
    // of a long history under a keyword take a scan of their own, which a list's change must not wait for.
    void setOrdersListedBy(const QString& idsStatement);
    static QString joinIds(const QList<int>& ids);
    // Whether figures asked for are still to come.
    bool isComputing() const { return m_computing; }

signals:
    // The figures of the last list asked for are shown.
    void statisticShown();

private:
    void startNext();
    void showTotals(const OrderTotals& totals);

    // Made with the first list; the worker lives on the thread and holds the dock's connection.
    QThread* m_thread = nullptr;
    StatisticWorker* m_worker = nullptr;
    bool m_computing = false;
    // Set when a later list was asked for: the run under way ends at its next batch.
    std::shared_ptr<std::atomic_bool> m_stop;
    QList<int> m_next;
    // When not empty, the next run reads its ids with this statement instead.
    QString m_nextStatement;
    bool m_hasNext = false;
    void askFor(const QList<int>& ids, const QString& statement);
};
