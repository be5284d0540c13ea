#pragma once

#include "ui_materialcolorpicker.h"

#include <QDialog>

// Asks a running formula's user for a material colour from the colour list, or a typed one.
class MaterialColorPicker : public QDialog, protected Ui::MaterialColorPicker {
    Q_OBJECT
public:
    explicit MaterialColorPicker(QWidget* parent = nullptr);

    // Replaces the prompt unless the tip is empty.
    void setTip(const QString& tip);
    QString color() const;

    // One question: builds the picker on parent, runs it and gives the colour, or an empty text
    // when the user closed it; accepted (when given) tells the two apart.
    static QString pick(QWidget* parent, const QString& tip, bool* accepted = nullptr);

private slots:
    void colorSetting();

private:
    void fillColors();
};
