#pragma once

#include "ui_glasspicker.h"

#include <QDialog>

class GlassModel;

// Asks a running formula's user for a glass kind from the glass list, which can be edited here.
class GlassPicker : public QDialog, protected Ui::GlassPicker {
    Q_OBJECT
public:
    explicit GlassPicker(QWidget* parent = nullptr);

    // The name of the current entry; empty without one.
    QString glass() const;
    // Reads the list again, keeping the scroll position.
    void refresh();

    // One question: the glass kind, or an empty text when the user closed the picker.
    static QString pick(QWidget* parent, bool* accepted = nullptr);

private slots:
    void add();
    void del();
    void doOk();

private:
    GlassModel* model;
};
