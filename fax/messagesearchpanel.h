#pragma once

#include "ui_messagesearchpanel.h"

#include <QDockWidget>

// The floating search of the message list: the box (all, received, sent), a date range and a keyword; it hands
// the list a complete condition on table `message`.
class MessageSearchPanel : public QDockWidget, public Ui::MessageSearchPanel {
    Q_OBJECT
public:
    explicit MessageSearchPanel(QWidget* parent = nullptr);

    // The condition for the current entries; typed text enters it as escaped literals only.
    QString filterText() const;

signals:
    void sSearch(const QString& filter);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void showMore();
    void search();
    void searchNow();
};
