#pragma once

#include "inventoryleftdlg.h"
#include "ui_inventorywindow.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class InventoryCheckPanel;
class NoteJumpPanel;
class PageReader;
class StaInventory;
class QComboBox;
class StockInPanel;
class StockOutPanel;

// The warehouse: every stock item with its stock, filtered by warehouse, the quick information of the
// current item, the stock document records, the duplicate finder and the leftover window. Each command
// needs its privilege (see InventoryPrivilege); a button is enabled with its action.
// Callers show an item in it; hiding it tells them, so they can look at their materials again.
class InventoryWindow : public QMainWindow, private Ui::InventoryWindow {
    Q_OBJECT
public:
    explicit InventoryWindow(QWidget* parent = nullptr);

    InventoryView* itemView() const { return view; }
    QComboBox* warehouseChoice() const { return warehouseCombo; }
    InventoryLeftDlg* leftoverWindow() const { return leftDlg; }
    StockInPanel* stockInRecords() const { return stockInPanel; }
    StockOutPanel* stockOutRecords() const { return stockOutPanel; }
    NoteJumpPanel* duplicatePanel() const { return noteJumpPanel; }
    InventoryCheckPanel* checkHistory() const { return checkPanel; }
    StaInventory* statisticsDock() const { return staInventory; }

signals:
    void windowHided();
    void needShowSaleWindow();

public slots:
    void refreshWarehouses();
    void doFilterByWarehouse();
    void showAllWarehouse();
    void inventorySetting();
    void statistic();
    void showNoteJump();
    void updateNoteJumpData();
    // Shows the window with every row of that name, spec and colour selected; the length plays no part.
    void viewItem(const QString& name, const QString& spec, const QString& color, qreal length = 0);
    void addItem(const QString& name, const QString& color, const QString& spec);
    // Enables each action (and the buttons that share its command) by the logged-in user's privileges.
    void applyPrivileges();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void showStockInPanel();
    void showStockOutPanel();
    void showInventoryCheckPanel();
    void showInventoryLeft();
    void showSaleWindow();
    void jumpToRow(int row);
    // The quick information of the current item: its stock state, and for a profile its bars, metres,
    // weight, other bar lengths and whether leftover pieces exist.
    void showExtInfo();
    // After the list is read again (a check, a stock document): the quick information shows the new
    // figures of the item it showed; an item no longer listed leaves the panel empty.
    void followListRefresh();
    void showInventoryLeftItem();

private:
    // The pictures of the actions and buttons, shared with every other window of the program.
    void setIcons();
    // The moving hint and its button beside the list when it holds an item twice.
    void showDuplicateHint(bool shown);
    void fillWarehouses();
    void clearExtInfo();
    void showInfoOfRow(int row);
    // The bar lengths of the items of the shown item's name, spec and colour, and whether leftover pieces of it
    // exist, read as InventoryModel::lengthsOf reads them but on a thread of their own: a table another session
    // holds never holds the window.
    void showOtherLengths(const QString& name, const QString& spec, const QString& color);

    StockInPanel* stockInPanel = nullptr;
    StockOutPanel* stockOutPanel = nullptr;
    QPointer<InventoryLeftDlg> leftDlg;
    QComboBox* warehouseCombo;
    NoteJumpPanel* noteJumpPanel = nullptr;
    InventoryCheckPanel* checkPanel = nullptr;
    StaInventory* staInventory = nullptr;
    // The item the quick information shows; -1 for none.
    int infoItemId = -1;
    PageReader* otherLengthsReader = nullptr;
    // The other lengths asked for last: an answer for an item shown earlier is dropped.
    quint64 otherLengthsAsked = 0;
    // The list as the item view read it when it was built: its first show needs no second reading.
    bool listedWhenBuilt = true;
};
