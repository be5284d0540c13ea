#pragma once

#include "ui_customerdlg.h"

#include <QDialog>

// The customer list window: browse, search, filter and maintain customers, or, after
// setSelectMode(), pick one with a double-click.
class CustomerDlg : public QDialog, public Ui::CustomerDlg {
    Q_OBJECT
public:
    explicit CustomerDlg(QWidget* parent = nullptr);

    void setSelectMode();
    // Name and discount of the list's current row; empty and 0 without one.
    QString getCurrentName() const;
    double getCurrentDiscount() const;
    void hideEditButtons();
    void setKeywords(const QString& keywords);

signals:
    void selected(const QString& name);
    void flip();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private slots:
    void doubleClicked();
    void search();
    void add();
    void advanceFilter();
    void showAll();

private:
    void applyPrivileges();

    bool selectMode = false;
};
