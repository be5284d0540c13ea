#pragma once

#include "ui_outitemfilter.h"

#include <QDockWidget>

// The floating keyword search of a cutting-list view. It hands over the keyword as typed; the view
// turns it into its condition.
class OutItemFilter : public QDockWidget, public Ui::OutItemFilter {
    Q_OBJECT
public:
    explicit OutItemFilter(QWidget* parent = nullptr);

signals:
    void needFilter(const QString& keyword);

private slots:
    void sendFilter();
};
