#pragma once

#include "ui_outitempanel.h"

#include <QDockWidget>

// The main window's dock of the cutting list of the order line selected in the line dock. It only
// shows the rows, and follows the selection only while it is visible.
class OutItemPanel : public QDockWidget, public Ui::OutItemPanel {
    Q_OBJECT
public:
    explicit OutItemPanel(QWidget* parent = nullptr);

public slots:
    void populate(int orderItemId);
    void popup();
};
