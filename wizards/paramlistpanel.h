#pragma once

#include "ui_paramlistpanel.h"

#include <QDialog>

// Keeps one lookup list and picks one of its values: add, change and delete values, then confirm
// the value last clicked.
class ParamListPanel : public QDialog, protected Ui::ParamListPanel {
    Q_OBJECT
public:
    enum List { Note, Lock, Package, Manufacturer, Category, Product, Method, Usage, Payee };

    explicit ParamListPanel(QWidget* parent = nullptr);

    void useNote();
    void useLock();
    void usePackage();
    void useManufacturer();
    void useCategory();
    void useProduct();
    void useMethod();
    void usePayee();
    void useUsage();
    void use(List list);
    QString value() const;

    // One pick: builds the panel on parent for that list (titled title unless it is empty), runs it and
    // gives the chosen value, or an empty text when the user closed it.
    static QString pick(QWidget* parent, List list, const QString& title = QString(), bool* accepted = nullptr);

private slots:
    void add();
    void doOk();
    void markSelectParam();
    void edit();
    void saveDoubleClickBehavor();
    void doDoubleClick();

private:
    QString key;
    QString chosen;
};
