#pragma once

#include "ui_paramlistitemdlg.h"

#include <QDialog>

// The one-line input in which a value of a lookup list is added or changed.
class ParamListItemDlg : public QDialog, protected Ui::ParamListItemDlg {
    Q_OBJECT
public:
    explicit ParamListItemDlg(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
};
