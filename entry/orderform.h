#pragma once

#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

#include "orderformhost.h"
#include "orderformscript.h"

class EditGuard;

namespace Ui {
class OrderForm;
}
class CustomerDlg;
class DesignDlg;
class InventoryDlg;
class MaterialStock;
class QuickDescUi;
class OrderItemModel;
class OrderModel;
class OutItemModel;
class QAbstractButton;
class QButtonGroup;
class QLineEdit;

// The order entry dialog: an order's header and its lines, each line computed by the formula of
// the design in its tile. The formula reaches the form through its script object.
//
// The cutting list shown belongs to the line being entered. A stored line loaded for editing shows its
// stored rows; the first change of its list (a formula run, a row added or deleted) copies them under a
// temporary id, and only saving the line puts the new rows in place of the stored ones. So a cancelled
// form leaves the stored line, its rows and its stock as they were.
class OrderForm : public QDialog, public OrderFormHost {
    Q_OBJECT
public:
    explicit OrderForm(QWidget* parent = nullptr);
    ~OrderForm() override;

    OrderFormScript* script() const { return formScript; }
    // The id the rows of the cutting list are stored under: negative until the line is saved (also
    // while a stored line's list is being remade).
    int currentItemId() const { return rowsId; }
    // The id of the line in the editor: negative while it is new.
    int currentLineId() const;
    int orderId() const;
    bool isEditing() const { return editing; }

    void addOutItem(const QString& name, const QString& size, double area, int count, double total,
        const QString& color, const QString& spec, const QString& itemName) override;
    void setMoney(double money) override;
    void addWorkSteps(const QStringList& steps) override;

    // What the formula fixed for the line being entered.
    bool hasFixedMoney() const;
    double fixedMoney() const;
    QStringList workSteps() const;

    void setOrderDate(const QDate& date);
    void lockWithNotice(const QString& notice);
    // Reads the order's lines again and fits the list's columns; with a line's id, only that line is new or
    // changed in the list, and its cells alone widen the columns already fitted to the others.
    void refreshOrderItems(int changedLineId = -1);
    // Reads the rows being entered again. fitColumns: the columns are fitted to the rows' texts, which
    // lays out every shown text, and is done when a line's rows are shown anew (a formula run, a line
    // loaded), not at every refresh.
    void refreshOutItems(bool fitColumns = false);
    void setOutItemToolsEnabled(bool enabled);
    // Enables the processing group's fields; its design tile stays enabled.
    void setMakeEnabled(bool enabled);

    // Turns the form into the editor of the stored order.
    void loadOrder(int id);
    // Selects that row of the line list and loads its line into the editor.
    void selectItemRow(int row);
    // Fills the line editor from the stored line, without running its formula.
    void loadOrderItem(int id);

    // The shortage messages of the current line's rows.
    QStringList shortageMessages() const { return shortages; }
    // The line list's and cutting list's models.
    OrderItemModel* orderItemModel() const { return itemModel; }
    OutItemModel* outItemModel() const { return outModel; }
    InventoryDlg* stockDialog() const { return inventoryDlg; }

signals:
    void saved();

public slots:
    void resetUi();
    void checkHeight();
    void checkWidth();
    void checkCount();
    void checkCanMake();
    void browseCustomer();
    void setCustomer(const QString& name);
    void setDoorMode(bool door);

    void editOrderItem();
    void copyOrderItemRecord();
    void delOrderItemRow();

    void selectDesign();
    void quickDesc();
    void editScript();
    void runScript();
    void setQuickDescStr(const QString& text);
    void selectInnerBarScript();
    void productSetting();
    void browsePicList();
    void addOutItemRow();
    void delOutItemRow();

    void saveOrderItem();
    void showInventory();
    void saveOrder();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The order's own fields (customer, dates, note): lines are stored as they are added.
    EditGuard* m_edits = nullptr;
    void initInputs();
    void proposeOrderCode();
    void newLineRecord();
    // Before the first change of a stored line's cutting list: its rows copied under a temporary id.
    bool detachRows();
    // Before a list action stores anything of the rows being made: the cells typed into them are stored
    // first, except those of the rows at the positions that go, which are dropped with them. False, with
    // the clerk told and the other rows' typed cells kept, when they could not be stored. A stored line's
    // edits wait for the line's save.
    bool storeRowEdits(const QList<int>& going = {});
    void rememberNotes();
    // Gives each row the note its place in the list had before the formula ran, where that was not empty.
    void restoreNotes(QStringList& notes) const;
    // A row to plan by pieces: its material's handle in the stock read, its length in metres, its pieces.
    struct PlannedRow {
        int stock;
        double length;
        int pieces;
    };
    // Writes each row's cutting plan over the stock read into its note, in front of what the user noted.
    static void applyMaterialPlans(QStringList& notes, MaterialStock& stock, const QList<PlannedRow>& rows);
    // Stores the rows made since the last call with one statement and tests their stock; after a formula
    // run also gives every listed row its remembered note or, by pieces, its cutting plan.
    void storeMadeRows(bool afterRun);
    // The fields holding numbers, read as they are shown.
    QList<QLineEdit*> numberFields() const;
    QList<int> unsavedLineIds() const;
    bool hasPendingItem() const;
    // The line save; false when the line was not stored (the form then keeps everything typed).
    bool lineSaved();
    bool checkItemInputs();
    // The required inputs of the line; the first empty one is marked and focused.
    bool checkRequiredInputs();
    bool checkMaterialNotes();
    bool checkCode();
    // Pending edits of the cutting list, by row id and column name.
    QHash<int, QVariantMap> pendingRowEdits() const;
    // What the edited cells held when the list was read.
    QHash<int, QVariantMap> rowsAsRead(const QHash<int, QVariantMap>& edits) const;
    int pricingRule() const;
    void setPricingRule(int rule);
    void setOpenWayPicture(const QByteArray& bytes);
    void connectRun(bool on);

    Ui::OrderForm* ui;
    OrderFormScript* formScript;
    OrderModel* order = nullptr;
    OrderItemModel* item = nullptr;
    // Where the cutting list's rows are stored: the line's id, or a temporary one (see above).
    int rowsId = -1;
    // Cells typed into the rows under a temporary id and stored there before the line's save, and which stored
    // row each copy under it was made from: the save checks them as it checks the cells still pending.
    QHash<int, QStringList> typedStored;
    QHash<int, int> madeFrom;
    OrderItemModel* itemModel = nullptr;
    OutItemModel* outModel = nullptr;
    QButtonGroup* pricingGroup = nullptr;
    QPointer<DesignDlg> designDlg;
    QPointer<QuickDescUi> quickDescUi;
    QPointer<CustomerDlg> customerDlg;
    // The stock of the line's materials, kept for the life of the form.
    InventoryDlg* inventoryDlg = nullptr;
    QByteArray openWayPic;
    QStringList shortages;
    QStringList savedNotes;
    // Rows the formula made while it runs, stored together when it has run.
    std::vector<std::unique_ptr<OutItemModel>> madeRows;
    bool editing = false;
    bool formulaRunning = false;
};
