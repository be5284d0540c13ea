#pragma once

#include <QTableView>

class QAction;

// The cutting list of the line being entered in the order entry form. Its menu puts a lookup-list
// note on a row or clears it, and asks for the formula to be edited when a row names no stock
// material. Edits wait in the form's model until the form submits it.
class OutItemViewTemp : public QTableView {
    Q_OBJECT
public:
    explicit OutItemViewTemp(QWidget* parent = nullptr);

    QAction* addNoteAction;
    QAction* delNoteAction;
    QAction* viewInventoryAction;
    QAction* viewInventoryLeftAction;

signals:
    void needEditFormula();

public slots:
    void addNote();
    void delNote();
    void delAllNote();
    void viewInventory();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createActions();
    // A text of the current row, trimmed; empty without a current row.
    QString currentText(int column) const;
    bool existsInInventory() const;
    bool existsInInventoryLeft() const;
};
