/*
 * Checks that the Enter keys, pressed inside a table, never reach a dialog's default button. One
 * test plays a full stock-in entry and counts the stored documents before and after saving.
 * Another walks a list of dialog factories, opens each dialog, presses both Enter keys on its
 * visible tables and in an editable cell, and records button clicks through a watcher. A last test
 * reads the program's .ui files and fails if a dialog with a table is absent from that list, which
 * keeps the walk complete as dialogs are added.
 */
#include "costdetaildlg.h"
#include "customercategorydlg.h"
#include "customerdlg.h"
#include "deliverycompanydlg.h"
#include "designdlg.h"
#include "extcostdlg.h"
#include "glasspicker.h"
#include "inventorydlg.h"
#include "inventoryleftdlg.h"
#include "inventorysetting.h"
#include "itemselectform.h"
#include "itemselectpanel.h"
#include "makegivedlg.h"
#include "makelogdlg.h"
#include "manufacturerform.h"
#include "materialspecdlg.h"
#include "orderform.h"
#include "outhelpmultiselect.h"
#include "outhelpprocess.h"
#include "outhelpquic.h"
#include "parameterdlg.h"
#include "paramlistpanel.h"
#include "paydlg.h"
#include "phonebookdlg.h"
#include "piclistdlg.h"
#include "printlogcolorsetdlg.h"
#include "privilegesettingdlg.h"
#include "regiondlg.h"
#include "roledlg.h"
#include "saleform.h"
#include "salesmandlg.h"
#include "serverstuffdlg.h"
#include "settingdlg.h"
#include "shopdlg.h"
#include "stamake.h"
#include "stepdefinedlg.h"
#include "stockinform.h"
#include "stockoutform.h"
#include "testsupport.h"
#include "userdlg.h"
#include "usermodel.h"
#include "workerdlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Enter in a table finishes the cell or activates the row; it never presses the window's default button, so a
// line corrected in a document does not store the whole document. The document is stored by its button or Ctrl+S.
class TestTableEnter : public QObject {
    Q_OBJECT

    using Make = std::function<QDialog*()>;
    // One entry of the walk. The name serves as the data row's label and is compared with the
    // class name in the dialog's .ui file, so it has to be spelled exactly like that.
    struct Window {
        const char* name;
        Make make;
        // A picker whose default button takes the current row: Enter on its list chooses.
        bool choosesRow = false;
    };

    // Gives back a function that builds the dialog, not the dialog itself. Listing the entries
    // therefore opens nothing, and each data row gets a fresh window. T must derive from QDialog
    // and have a default constructor; whoever calls the function owns the result.
    template <typename T> static Make plain()
    {
        return [] { return new T; };
    }

    // Every dialog of the program that holds a table.
    static QList<Window> windows()
    {
        // The position in this list is what a data row carries, so the order must be the same on
        // each call. A new dialog with a table needs a line here, or everyDialogWithATableIsWalked
        // fails.
        return {
            { "StockInForm", plain<StockInForm>() },
            { "StockOutForm", plain<StockOutForm>() },
            { "SaleForm", plain<SaleForm>() },
            { "OrderForm", plain<OrderForm>() },
            { "CostDetailDlg", plain<CostDetailDlg>() },
            { "ExtCostDlg", plain<ExtCostDlg>() },
            { "PayDlg", plain<PayDlg>() },
            { "MakeGiveDlg", plain<MakeGiveDlg>() },
            { "MakeLogDlg", plain<MakeLogDlg>() },
            { "StaMake", plain<StaMake>() },
            { "StepDefineDlg", plain<StepDefineDlg>() },
            { "WorkerDlg", plain<WorkerDlg>() },
            { "InventorySetting", plain<InventorySetting>() },
            { "InventoryDlg", plain<InventoryDlg>() },
            { "InventoryLeftDlg", plain<InventoryLeftDlg>() },
            { "ManufacturerForm", plain<ManufacturerForm>() },
            { "CustomerDlg", plain<CustomerDlg>() },
            { "CustomerCategoryDlg", plain<CustomerCategoryDlg>() },
            { "DeliveryCompanyDlg", plain<DeliveryCompanyDlg>() },
            { "RegionDlg", plain<RegionDlg>() },
            { "SalesmanDlg", plain<SalesmanDlg>() },
            { "ShopDlg", plain<ShopDlg>() },
            { "DesignDlg", plain<DesignDlg>() },
            { "PicListDlg", plain<PicListDlg>() },
            { "PrintLogColorSetDlg", plain<PrintLogColorSetDlg>() },
            { "PrivilegeSettingDlg", plain<PrivilegeSettingDlg>() },
            { "RoleDlg", plain<RoleDlg>() },
            { "UserDlg", plain<UserDlg>() },
            { "ServerStuffDlg", plain<ServerStuffDlg>() },
            { "SettingDlg", plain<workshop::SettingDlg>() },
            { "ParameterDlg", plain<ParameterDlg>() },
            { "ParamListPanel", plain<ParamListPanel>() },
            { "MaterialSpecDlg", plain<MaterialSpecDlg>() },
            { "OutHelpQuic", plain<OutHelpQuic>() },
            { "OutHelpProcess", plain<OutHelpProcess>() },
            { "OutHelpMultiSelect", plain<OutHelpMultiSelect>() },
            { "GlassPicker", plain<GlassPicker>() },
            { "PhoneBookDlg", plain<PhoneBookDlg>(), true },
        };
    }

    // Counts the clicks of every button of the window, by name.
    struct Clicks {
        // Grows over the whole walk of a window and is not cleared between tables, so a check for
        // an empty list covers the earlier key presses too.
        QStringList names;
        // Only buttons that exist at the time of the call are watched, so it is called once the
        // window is shown. The connections point back to this object, which must stay where it is
        // as long as buttons may be clicked; they end with the window, their context object.
        void watch(QWidget* window)
        {
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                QObject::connect(
                    button, &QAbstractButton::clicked, window, [this, button] { names << button->objectName(); });
        }
    };

    static int stockIns() { return TestSupport::rowCount(QStringLiteral("stock_in")); }

    // The stock-in editor with one line picked, its quantity typed in the quantity entry.
    static void pickLine(StockInForm* editor, int item)
    {
        // The handler is registered before selectItem because the quantity form is opened by that
        // call. selectAll makes the typed 2.5 replace the text already there instead of adding to
        // it.
        DialogAnswer::handleNext<ItemSelectForm>([](ItemSelectForm* f) {
            f->leQuantity->selectAll();
            QTest::keyClicks(f->leQuantity, QStringLiteral("2.5"));
            f->pbOk->click();
        });
        editor->selectItem(item);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(editor->lines().size(), 1);
    }

    // Id of the one stock article that initTestCase inserts; the stock-in test picks it.
    int item = -1;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        // The super-user holds every privilege, so no dialog or action in the walk is refused for
        // lack of one.
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        QVERIFY(TestSupport::exec(QStringLiteral(
            "INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, `quantity`, `price_in`, "
            "`price_out`, `use_rate`) VALUES ('框料', '60', '白', '型材', '支', 6, 100, 10, 12, 1)")));
        // The helper that ran the insert returns only success, so the id is fetched separately.
        // The highest id is the new row, as nothing else writes to the table in between.
        QSqlQuery q(QStringLiteral("SELECT MAX(`id`) FROM `inventory`"));
        QVERIFY(q.next());
        item = q.value(0).toInt();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // A clerk on a stock-in line's 数量 types the right count and presses Enter to leave the cell: the
    // document stays open and unstored; its button and Ctrl+S store it.
    void stockInLineKeepsDocument_data()
    {
        QTest::addColumn<int>("enter");
        QTest::addColumn<bool>("bySaveKey");
        // Return and keypad Enter are different key codes, and a dialog's default button answers
        // to both. The two rows pair each key with one of the two ways to store, so every key and
        // every way is used once.
        QTest::newRow("Return, then the button") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter, then Ctrl+S") << int(Qt::Key_Enter) << true;
    }
    void stockInLineKeepsDocument()
    {
        QFETCH(int, enter);
        QFETCH(bool, bySaveKey);
        // Both tables are emptied because the row before this one stored a document, and the test
        // counts from 0 to 1. The items go before the documents they belong to.
        QVERIFY(TestSupport::exec(QStringLiteral("DELETE FROM `stock_in_item`")));
        QVERIFY(TestSupport::exec(QStringLiteral("DELETE FROM `stock_in`")));
        StockInForm editor;
        editor.newStockIn();
        editor.show();
        // Without an active window there is no focus widget, and the keys below would have nowhere
        // to go.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        pickLine(&editor, item);
        // A failed QVERIFY inside pickLine leaves only that helper, so the test has to ask for
        // itself whether to stop.
        if (QTest::currentTestFailed())
            return;
        // The picker is put away and the editor activated again, so that clicks and keys reach the
        // table and not the other window.
        editor.picker()->hide();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTreeWidget* lines = editor.view;
        // Column 4 of the first line is the quantity. visualRect is in viewport coordinates, which
        // is why the mouse events go to the viewport and not to the view.
        const QRect quantityCell = lines->visualRect(lines->model()->index(0, 4));
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, quantityCell.center());
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, quantityCell.center());
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget* typedInto = QApplication::focusWidget();
        // The focus may rest on the table or on the cell's editor inside it; anything else would
        // mean the typing lands in the wrong place.
        QVERIFY(typedInto == lines || lines->isAncestorOf(typedInto));
        QTest::keyClicks(typedInto, QStringLiteral("25"));
        // A real keypad Enter arrives with the keypad modifier, so it is added for that key only.
        QTest::keyClick(
            QApplication::focusWidget(), Qt::Key(enter), enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Lets queued work run before the count, so a save set off indirectly by Enter would show
        // up as a stored document.
        QCoreApplication::processEvents();
        QVERIFY(editor.isVisible());
        QCOMPARE(stockIns(), 0);
        QCOMPARE(editor.lines().size(), 1);
        if (bySaveKey)
            QTest::keySequence(&editor, QKeySequence::Save);
        else
            editor.pbSave->click();
        // Waits for the row, then expects the window closed: the same outcome for the button and
        // for Ctrl+S.
        QTRY_COMPARE(stockIns(), 1);
        QVERIFY(!editor.isVisible());
    }

    // Every dialog with a table: Enter and keypad Enter on each table, and in each editable cell's own editor after
    // keys typed, press no button and leave the window open; the cell typed is finished.
    void enterStaysInTables_data()
    {
        QTest::addColumn<int>("index");
        const QList<Window> all = windows();
        // The row holds only a number; the test calls windows() again and takes the entry at that
        // place, so no factory has to pass through the data table.
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void enterStaysInTables()
    {
        QFETCH(int, index);
        const Window w = windows().at(index);
        // A button that opens a window fails here instead of waiting for an answer.
        DialogScript dialogs;
        // Takes over the dialog that the factory created with new and deletes it at the end, also
        // when a check returns early.
        std::unique_ptr<QDialog> window(w.make());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        Clicks clicks;
        clicks.watch(window.get());
        // The search goes through all levels, so tables on tab pages or in nested panels are found
        // as well.
        const QList<QAbstractItemView*> views = window->findChildren<QAbstractItemView*>();
        int walked = 0;
        for (QAbstractItemView* view : views) {
            // A view that is hidden or disabled cannot take the focus, so waiting for it below
            // would only time out.
            if (!view->isVisible() || !view->isEnabled())
                continue;
            ++walked;
            const QString where = QString::fromLatin1(w.name) + QLatin1Char(' ') + view->objectName();
            QAbstractItemModel* model = view->model();
            // Stays invalid for a missing model or an empty table. The keys are sent all the same,
            // because an empty table must not pass Enter on either.
            const QModelIndex first = model && model->rowCount() > 0 ? model->index(0, 0) : QModelIndex();
            if (first.isValid())
                view->setCurrentIndex(first);
            view->setFocus();
            // The keys mean something only once the table really has the focus, hence the wait.
            QTRY_COMPARE(QApplication::focusWidget(), view);
            for (const auto& [key, modifiers] :
                { std::pair { Qt::Key_Return, Qt::NoModifier }, std::pair { Qt::Key_Enter, Qt::KeypadModifier } }) {
                // Here the expectation is turned round: Enter must press pbOk. The test ends after
                // this first key, since a choice made ends the picker's work.
                if (w.choosesRow) {
                    // Nothing listed to choose: the picker says so.
                    if (!first.isValid())
                        dialogs.then([](QWidget* message) { qobject_cast<QDialog*>(message)->reject(); });
                    QTest::keyClick(view, key, modifiers);
                    QVERIFY2(clicks.names.contains(QStringLiteral("pbOk")), qPrintable(where));
                    QVERIFY(dialogs.finish());
                    return;
                }
                QTest::keyClick(view, key, modifiers);
                // The message names the dialog and the table, as one data row can cover several
                // tables.
                QVERIFY2(
                    clicks.names.isEmpty(), qPrintable(where + QStringLiteral(" pressed ") + clicks.names.join(',')));
                QVERIFY2(window->isVisible(), qPrintable(where));
            }
            // An editable cell: its editor opened as F2 and a double click open it, keys typed, Enter.
            if (!model)
                continue;
            // Only the first row is tried, column by column, until a cell opens a line edit. The
            // row count is asked again on each turn because finishing a cell may change the model.
            for (int column = 0; column < model->columnCount() && model->rowCount() > 0; ++column) {
                const QModelIndex cell = model->index(0, column);
                // edit() called from code opens an editor whatever the view's triggers are, so a
                // view without triggers is skipped here: no user could open that cell. A width of
                // zero means a hidden column.
                if (!(model->flags(cell) & Qt::ItemIsEditable)
                    || view->editTriggers() == QAbstractItemView::NoEditTriggers || view->visualRect(cell).width() <= 0)
                    continue;
                view->setCurrentIndex(cell);
                view->edit(cell);
                // Cells edited by something other than a line edit are passed over, and the
                // ancestor check rules out a line edit elsewhere in the window.
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!editor || !view->isAncestorOf(editor))
                    continue;
                editor->selectAll();
                QTest::keyClicks(editor, QStringLiteral("7"));
                // The view may delete its editor now or later. The guarded pointer turns null on
                // deletion, so the check below accepts an editor that is either gone or hidden.
                const QPointer<QLineEdit> open(editor);
                QTest::keyClick(editor, Qt::Key_Return);
                // Finished: the editor goes, the table has the keys back.
                QTRY_VERIFY2(!open || !open->isVisible(), qPrintable(where));
                QVERIFY2(
                    clicks.names.isEmpty(), qPrintable(where + QStringLiteral(" pressed ") + clicks.names.join(',')));
                QVERIFY2(window->isVisible(), qPrintable(where));
                // One finished cell is enough for a table; the next view follows.
                break;
            }
        }
        // Without this a dialog whose tables are all hidden would pass although nothing had been
        // tested.
        QVERIFY2(walked > 0, w.name);
        QVERIFY(dialogs.finish());
    }

    // Every dialog class whose form holds a table is walked above: the next one cannot be left out unseen.
    void everyDialogWithATableIsWalked()
    {
        // Matches only when the top-level widget of the form is a plain QDialog, and captures the
        // class name that stands right before it.
        static const QRegularExpression top(QStringLiteral("<class>(\\w+)</class>\\s*<widget class=\"QDialog\""));
        // Takes the Qt table, tree and list classes and any promoted class whose name ends in
        // View, so both QTreeWidget and UserView count. The lookahead leaves out QGraphicsView and
        // QPdfView, which end the same way but hold no rows.
        static const QRegularExpression table(
            QStringLiteral("<widget class=\"(Q(Table|Tree|List)(View|Widget)|(?!QGraphicsView|QPdfView)\\w+View)\""));
        QSet<QString> walked;
        for (const Window& w : windows())
            walked << QString::fromLatin1(w.name);
        QStringList missing;
        for (const auto& [relative, text] : TestSupport::programSources({ QStringLiteral("*.ui") })) {
            const QRegularExpressionMatch dialog = top.match(text);
            // The comparison runs one way, from forms to list: an entry of the list without a
            // matching form is not reported. All absent dialogs are collected first, so one run
            // names them all.
            if (dialog.hasMatch() && table.match(text).hasMatch() && !walked.contains(dialog.captured(1)))
                missing << relative + QLatin1Char(' ') + dialog.captured(1);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTableEnter)
#include "tst_tableenter.moc"
