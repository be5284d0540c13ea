#pragma once

#include "ui_itemselectform.h"

#include <QDialog>

class InventoryModel;

// How much of one picked item goes into a stock document line, with a conversion between the
// metres, kilograms and bars of a profile. Stores nothing: the picker reads quantity() after the
// dialog was accepted. Numbers keep every digit, so the computed quantity is the one handed over.
class ItemSelectForm : public QDialog, public Ui::ItemSelectForm {
    Q_OBJECT
public:
    explicit ItemSelectForm(QWidget* parent = nullptr);

    void setItem(const InventoryModel* item);
    double quantity() const;
    void showTip(const QString& tip);

public slots:
    void unitConvert();
    void doOk();

protected:
    void showEvent(QShowEvent* event) override;
};
