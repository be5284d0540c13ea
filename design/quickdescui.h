#pragma once

#include "ui_quickdescui.h"

#include <QDockWidget>

class QuickDescModel;

// The canned processing descriptions: kept here (add, edit, delete) and picked by a double click,
// which hands the text to the order entry form and hides the dock.
class QuickDescUi : public QDockWidget, protected Ui::QuickDescUi {
    Q_OBJECT
public:
    explicit QuickDescUi(QWidget* parent = nullptr);
    ~QuickDescUi() override;

signals:
    void selected(const QString& text);

public slots:
    void doSelected();
    void add();
    void del();
    void edit();

private:
    void refresh();
    // The id of the current row, or -1 without one.
    int currentId() const;

    QuickDescModel* model;
};
