/*
 * Opens each window of a fixed table once per key, presses that key in the fitting places, and
 * fails if anything opens before the key press has been delivered. The data function crosses the
 * table with the keys and passes only two numbers; the test rebuilds the table and makes a fresh
 * window from them. DeliveryWatch reports what opened during the press, while ModalCloser deals
 * with the dialogs that come afterwards. Guarded pointers are used throughout, because a key may
 * close or delete the window and its fields.
 */
#include "chineseui.h"
#include "costdetaildlg.h"
#include "customercategorydlg.h"
#include "customercategoryform.h"
#include "customerdlg.h"
#include "customerform.h"
#include "deliverycompanydlg.h"
#include "deliverycompayform.h"
#include "deliverywatch.h"
#include "designdlg.h"
#include "designform.h"
#include "designsettingdlg.h"
#include "extcostdlg.h"
#include "extcostform.h"
#include "glasspicker.h"
#include "inventorycheckform.h"
#include "inventorydlg.h"
#include "inventoryform.h"
#include "inventoryleftdlg.h"
#include "inventoryleftform.h"
#include "inventorysetting.h"
#include "itemselectform.h"
#include "loginoption.h"
#include "makegivedlg.h"
#include "makelogdlg.h"
#include "manufacturerform.h"
#include "materialspecdlg.h"
#include "modemsetdlg.h"
#include "orderdescriptiondlg.h"
#include "orderform.h"
#include "orderitemform.h"
#include "outhelpmultiselect.h"
#include "outhelpprocess.h"
#include "outhelpquic.h"
#include "parameterdlg.h"
#include "paramlistpanel.h"
#include "paydlg.h"
#include "payform.h"
#include "phonebookdlg.h"
#include "piclistdlg.h"
#include "piclistform.h"
#include "printlogcolorsetdlg.h"
#include "privilegesettingdlg.h"
#include "regiondlg.h"
#include "regionform.h"
#include "roledlg.h"
#include "roleform.h"
#include "saleform.h"
#include "saleitemform.h"
#include "salesmandlg.h"
#include "salesmanform.h"
#include "sendfaxform.h"
#include "serverstuffdlg.h"
#include "settingdlg.h"
#include "shopdlg.h"
#include "shopform.h"
#include "stadelivery.h"
#include "stamake.h"
#include "stapay.h"
#include "stepdefinedlg.h"
#include "stepdefineform.h"
#include "stepitemform.h"
#include "stockinform.h"
#include "stockoutform.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "userdlg.h"
#include "userform.h"
#include "usermodel.h"
#include "warningcolordlg.h"
#include "workerdlg.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <functional>

// Every form, list and picker of the program, as it opens: Enter and Tab in each of its fields, its save key and
// Escape. Nothing they lead to (a save's refusal, a question about leaving, a picker) opens while the key is being
// delivered: a modal window's own loop there lets the field that got the key go while the key still goes on to it.
class TestKeysAfterEvents : public QObject {
    Q_OBJECT

    using Make = std::function<QWidget*()>;
    // The name is used only for the label of the test row; make builds the window, which then
    // belongs to the caller.
    struct Window {
        const char* name;
        Make make;
    };
    // The values index the label array in the data function, which also loops from Enter to
    // Escape. A new key needs a label at the same position and has to stay inside that range.
    enum Key { Enter, TypedEnter, Tab, Save, Escape };

    // Gives a function that builds a T on demand, so filling the table constructs no window. T
    // needs a default constructor and must derive from QWidget.
    template <typename T> static Make plain()
    {
        return [] { return new T; };
    }

    static QList<Window> windows()
    {
        // A window is tested only if it is listed here. The position in the list is what a test
        // row carries, so each call has to return the same entries in the same order.
        return {
            { "CostDetailDlg", plain<CostDetailDlg>() },
            { "CustomerCategoryDlg", plain<CustomerCategoryDlg>() },
            { "CustomerCategoryForm", plain<CustomerCategoryForm>() },
            { "CustomerDlg", plain<CustomerDlg>() },
            { "CustomerForm", plain<CustomerForm>() },
            { "DeliveryCompanyDlg", plain<DeliveryCompanyDlg>() },
            { "DeliveryCompayForm", plain<DeliveryCompayForm>() },
            { "DesignDlg", plain<DesignDlg>() },
            { "DesignForm", plain<DesignForm>() },
            { "DesignSettingDlg", plain<DesignSettingDlg>() },
            { "ExtCostDlg", plain<ExtCostDlg>() },
            { "ExtCostForm", plain<ExtCostForm>() },
            { "GlassPicker", plain<GlassPicker>() },
            { "InventoryCheckForm", plain<InventoryCheckForm>() },
            { "InventoryDlg", plain<InventoryDlg>() },
            { "InventoryForm", plain<InventoryForm>() },
            { "InventoryLeftDlg", plain<InventoryLeftDlg>() },
            { "InventoryLeftForm", plain<InventoryLeftForm>() },
            { "InventorySetting", plain<InventorySetting>() },
            { "ItemSelectForm", plain<ItemSelectForm>() },
            { "LoginOption", plain<LoginOption>() },

            { "MakeGiveDlg", plain<MakeGiveDlg>() },
            { "MakeLogDlg", plain<MakeLogDlg>() },
            { "ManufacturerForm", plain<ManufacturerForm>() },
            { "MaterialSpecDlg", plain<MaterialSpecDlg>() },
            { "ModemSetDlg", plain<ModemSetDlg>() },
            { "OrderDescriptionDlg", plain<OrderDescriptionDlg>() },
            { "OrderForm", plain<OrderForm>() },
            { "OrderItemForm", plain<OrderItemForm>() },
            { "OutHelpMultiSelect", plain<OutHelpMultiSelect>() },
            { "OutHelpProcess", plain<OutHelpProcess>() },
            { "OutHelpQuic", plain<OutHelpQuic>() },
            { "ParameterDlg", plain<ParameterDlg>() },
            { "ParamListPanel", plain<ParamListPanel>() },
            { "PayDlg", plain<PayDlg>() },
            { "PayForm", plain<PayForm>() },
            { "PhoneBookDlg", plain<PhoneBookDlg>() },
            { "PicListDlg", plain<PicListDlg>() },
            { "PicListForm", plain<PicListForm>() },
            { "PrintLogColorSetDlg", plain<PrintLogColorSetDlg>() },
            { "PrivilegeSettingDlg", plain<PrivilegeSettingDlg>() },
            { "RegionDlg", plain<RegionDlg>() },
            { "RegionForm", plain<RegionForm>() },
            { "RoleDlg", plain<RoleDlg>() },
            { "RoleForm", plain<RoleForm>() },
            { "SaleForm", plain<SaleForm>() },
            { "SaleItemForm", plain<SaleItemForm>() },
            { "SalesmanDlg", plain<SalesmanDlg>() },
            { "SalesmanForm", plain<SalesmanForm>() },
            { "SendFaxForm", plain<SendFaxForm>() },
            { "ServerStuffDlg", plain<ServerStuffDlg>() },
            { "SettingDlg", plain<workshop::SettingDlg>() },
            { "ShopDlg", plain<ShopDlg>() },
            { "ShopForm", plain<ShopForm>() },
            { "StaDelivery", plain<StaDelivery>() },
            { "StaMake", plain<StaMake>() },
            { "StaPay", plain<StaPay>() },
            { "StepDefineDlg", plain<StepDefineDlg>() },
            { "StepDefineForm", plain<StepDefineForm>() },
            { "StepItemForm", plain<StepItemForm>() },
            { "StockInForm", plain<StockInForm>() },
            { "StockOutForm", plain<StockOutForm>() },
            { "SystemParamDlg", plain<SystemParamDlg>() },
            { "UserDlg", plain<UserDlg>() },
            { "UserForm", plain<UserForm>() },
            { "WarningColorDlg", plain<workshop::WarningColorDlg>() },
            { "WorkerDlg", plain<WorkerDlg>() },
        };
    }

    // The places of the window a clerk types into: its fields, boxes and lists (a spin box's or a box's own line
    // through its owner).
    static QList<QPointer<QWidget>> fields(QWidget* window)
    {
        // The widgets are held by QPointer because a key pressed in one field may destroy another
        // before its turn comes.
        QList<QPointer<QWidget>> found;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // Keeps the widgets a user could reach with Tab. The comparison of windows drops
            // children that sit in a top-level window of their own, for example the popup list of
            // a combo box.
            if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)
                || widget->window() != window)
                continue;
            // The line edit inside a spin box or an editable combo box is skipped, since its owner
            // is in the list already. Without this, one visible field would be visited twice.
            const QWidget* owner = widget->parentWidget();
            if (qobject_cast<QLineEdit*>(widget)
                && (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner)))
                continue;
            // Only these kinds count as places to type in. Buttons take Tab focus as well, but
            // Enter on them is not part of this test.
            if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
                || qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget))
                found << widget;
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        // The saved connection settings now name the test database, for code that reads them from
        // storage.
        QVERIFY(TestSupport::testDbConfig().save());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        // Installed before the tests build their first window.
        installChineseUi();
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void nothingOpensInsideTheKey_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        const QList<Window> all = windows();
        const char* keys[] = { "Enter", "typed, Enter", "Tab", "Ctrl+S", "Escape" };
        // Makes one row for each pair of window and key, labelled for example "PayDlg, Tab", so a
        // failure names both and can be run alone.
        for (int i = 0; i < all.size(); ++i)
            for (int key = Enter; key <= Escape; ++key)
                QTest::addRow("%s, %s", all.at(i).name, keys[key]) << i << key;
    }
    void nothingOpensInsideTheKey()
    {
        QFETCH(int, index);
        QFETCH(int, key);
        const Window w = windows().at(index);
        // The pointer turns null if the window deletes itself on closing. Each row builds its own
        // window, so what one key has filled in or closed does not reach the next row.
        const QPointer<QWidget> window(w.make());
        // Also runs when a failed check leaves the function early. Deleting a null pointer does
        // nothing, so a window that is already gone does no harm. The closer and the watch are
        // declared later and so are destroyed before the window.
        const auto gone = qScopeGuard([&] { delete window.data(); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        // Made once the window is up: a window that opens modal is none of what its keys lead to.
        ModalCloser closer;
        DeliveryWatch watch;
        // The save key and Escape are the window's: pressed where the window puts the cursor.
        QList<QPointer<QWidget>> places { QApplication::focusWidget() };
        if (key == Enter || key == TypedEnter || key == Tab)
            places = fields(window);
        for (const QPointer<QWidget>& place : std::as_const(places)) {
            // An earlier key may have closed the window, and then the remaining fields have
            // nothing left to show.
            if (!window || !window->isVisible())
                break;
            // The list was taken when the window opened. A key pressed since may have hidden,
            // disabled or deleted this field.
            if (!place || !place->isVisible() || !place->isEnabled())
                continue;
            // A dialog opened and closed after the last key may have taken the activation. The
            // focus set below only counts in the active window, so the test waits for it to come
            // back.
            window->activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == window);
            // With the Tab reason a line edit selects its whole text, as when a user tabs into it,
            // so the digit typed below replaces the old content.
            place->setFocus(Qt::TabFocusReason);
            // The focus may land on another widget than the one asked, for example through a focus
            // proxy. Keys go to the one that really has it, or to the window if none has.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
            const QString named
                = QString::fromLatin1(target->metaObject()->className()) + QLatin1Char(' ') + place->objectName();
            // Null if the focus is not in a line edit. The digit is then left out and the "typed,
            // Enter" row presses just Enter there, as it does in a read-only field.
            auto* line = qobject_cast<QLineEdit*>(target);
            // Covers only the key presses. Whatever the window puts off until the event loop runs
            // again falls outside the watched span, which is the behaviour wanted here.
            const QStringList inside = watch.during([&] {
                // A digit, which a number field takes as well: the form fills field by field.
                if (key == TypedEnter && line && !line->isReadOnly())
                    QTest::keyClicks(target, QStringLiteral("1"));
                if (key == Save)
                    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
                else
                    QTest::keyClick(target, key == Escape ? Qt::Key_Escape : key == Tab ? Qt::Key_Tab : Qt::Key_Return);
            });
            // The message gives the class and object name of the field and then what opened, one
            // entry to a line.
            QVERIFY2(inside.isEmpty(), qPrintable(named + QLatin1String(": ") + inside.join(QLatin1Char('\n'))));
            // What the key leads to comes now, and is closed.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // Only Escape may end with the window deleted. After the other keys it must still exist,
        // though it may be hidden.
        QVERIFY(window || key == Escape);
    }
};

// This main creates the application object that the windows and key events need. The moc output of
// the class is included below because the class is declared in a .cpp file.
QTEST_MAIN(TestKeysAfterEvents)
#include "tst_keysafterevents.moc"
