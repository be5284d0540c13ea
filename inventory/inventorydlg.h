#pragma once

#include "ui_inventorydlg.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class InventoryWindow;

// The stock of an order line's materials: the items that match them, the materials the warehouse
// has no item for, and the stock alarm messages of the formula run. Closing only hides it, so its
// owner can show it again as it was.
class InventoryDlg : public QDialog, public Ui::InventoryDlg {
    Q_OBJECT
public:
    explicit InventoryDlg(QWidget* parent = nullptr);

    struct Material {
        QString color;
        QString spec;
        QString name;
    };

    void clearItems();
    void addMaterial(const QString& color, const QString& spec, const QString& name);
    void setMessages(const QStringList& messages);
    void showMessagesOnly();

    QList<Material> missingMaterials() const { return missing; }
    InventoryWindow* warehouseWindow() const;

public slots:
    void filter();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void inventoryManage();
    void showAll();
    // Opens the warehouse on a new item prefilled with the missing material selected.
    void logItem();

private:
    void fillMissing();

    QList<Material> materials;
    QList<Material> missing;
    QPointer<InventoryWindow> inventoryWindow;
};
