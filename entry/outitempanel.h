#pragma once

#include "ui_outitempanel.h"

#include <QDockWidget>

class QShowEvent;

// The main window's dock of the cutting list of the order line selected in the line dock. It only
// shows the rows; a line selected while the dock is hidden is shown when the dock comes forward.
class OutItemPanel : public QDockWidget, public Ui::OutItemPanel {
    Q_OBJECT
public:
    explicit OutItemPanel(QWidget* parent = nullptr);

public slots:
    void populate(int orderItemId);
    void popup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int selectedItemId = -1;
    int shownItemId = -1;
};
