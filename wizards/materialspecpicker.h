#pragma once

#include "ui_materialspecpicker.h"

#include <QDialog>

// Asks a running formula's user for a profile spec from the spec list, or a typed one.
class MaterialSpecPicker : public QDialog, protected Ui::MaterialSpecPicker {
    Q_OBJECT
public:
    explicit MaterialSpecPicker(QWidget* parent = nullptr);

    // Replaces the prompt unless the tip is empty.
    void setTip(const QString& tip);
    QString spec() const;

    // One question: the spec, or an empty text when the user closed the picker.
    static QString pick(QWidget* parent, const QString& tip, bool* accepted = nullptr);

public slots:
    void updateSpec();
    void specSetting();
};
