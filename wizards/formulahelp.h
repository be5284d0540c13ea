#pragma once

#include "ui_formulahelp.h"

#include <QDialog>

// The formula help page "doc/formula.html" of the program folder, read once; a short built-in
// summary of the language when the page cannot be opened.
class FormulaHelp : public QDialog, protected Ui::FormulaHelp {
    Q_OBJECT
public:
    explicit FormulaHelp(QWidget* parent = nullptr);
};
