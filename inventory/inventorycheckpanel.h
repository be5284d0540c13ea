#pragma once

#include "ui_inventorycheckpanel.h"

#include <QDockWidget>

// The stock check history dock: every check until a day is chosen (also with the previous and next
// day buttons) or keywords are typed. In use-rate mode it shows one item's checks without controls.
class InventoryCheckPanel : public QDockWidget, public Ui::InventoryCheckPanel {
    Q_OBJECT
public:
    explicit InventoryCheckPanel(QWidget* parent = nullptr);

    void setUseRateMode();
    void filterByInventoryId(int id);

signals:
    void changed();

public slots:
    void refresh();
    void goNext();
    void goPrev();
    void search();

protected:
    // Closing the panel only hides it: its owner shows the same panel again.
    void closeEvent(QCloseEvent* event) override;
};
