#pragma once

#include "ui_outhelpquic.h"
#include "wizardtext.h"

#include <QDialog>
#include <QList>

class ItemSelectPanel;
class QToolButton;

// The quick formula generator: one page describing a typical sliding door, turned into a whole formula.
class OutHelpQuic : public QDialog, protected Ui::OutHelpQuic {
    Q_OBJECT
public:
    explicit OutHelpQuic(QWidget* parent = nullptr);

    QString formula() const;
    // The text of the extra rows of the table, as the formula holds it.
    QString rowsFormula() const;
    // An extra row's expression in formula syntax: "光企 - 10" gives "guangqi-10".
    static QString translateExpression(const QString& expression);
    // The page as the generator reads it.
    WizardText::Quick page() const;

private slots:
    void doOk();
    void browseItemName();
    void setLabelToItemName(int id);
    void updateFinishedElements();
    void disableAutoStock(bool on);
    void setRowFormAddOnMode(bool on);
    void addRow();
    void delRow();
    void resetRowForm();
    void saveTpl();
    void loadTpl();

private:
    // The linked stock items the text will not find: items of that name exist, but each has a colour
    // or spec that the text leaves empty because its box is not ticked. Shown as "【name】".
    static QStringList unmatchedStock(const WizardText::Quick& q);
    void loadSettings();
    void makeConnections();
    void saveSettings();
    QList<QToolButton*> stockButtons() const;
    QList<QLineEdit*> lineEdits() const;

    QString m_formula;
    ItemSelectPanel* itemPanel = nullptr;
    QToolButton* target = nullptr;
};
