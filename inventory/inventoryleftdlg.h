#pragma once

#include "ui_inventoryleftdlg.h"

#include <QDialog>

// The leftover stock window: leftover profile pieces searched by a keyword and a range of days, added
// by hand, deleted, scrap cleared.
// Closing only hides it; showing it again reloads the list of the last search.
class InventoryLeftDlg : public QDialog, public Ui::InventoryLeftDlg {
    Q_OBJECT
public:
    explicit InventoryLeftDlg(QWidget* parent = nullptr);

    // Shows the window on that profile: its name as the keyword, pieces of every day, its own selected.
    void showItem(const QString& name, const QString& spec, const QString& color);

public slots:
    void search();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shownBefore = false;
};
