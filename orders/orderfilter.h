#pragma once

#include "ui_orderfilter.h"

#include <QDockWidget>

class QTimer;

// The order search dock: a date window, a keyword, the payment, release and production state and
// one customer attribute, handed to the order list as one SQL condition. Typed texts enter the
// condition as quoted literals with LIKE wildcards matching themselves.
class OrderFilter : public QDockWidget, public Ui::OrderFilter {
    Q_OBJECT
public:
    explicit OrderFilter(QWidget* parent = nullptr);

    // The condition of the widgets' present state: six fragments joined by AND.
    QString filterText() const;
    QString getKeywordFilter() const;
    QString getPayFilter() const;
    QString getProcessFilter() const;
    QString getReleaseFilter() const;
    QString getCustomerFilter() const;
    QString getDateFilter() const;

signals:
    void needFilter(const QString& filter);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void sendFilter();
    void changeToMoreMode(bool on);
    void doMonthChange();
    void doTextChanged();

private:
    void createConnections();
    void initData();

    // Typing with immediate results filters once the typing pauses, not at every key.
    QTimer* typingPause;
};
