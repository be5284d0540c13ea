#include "chineseui.h"
#include "designform.h"
#include "designsettingdlg.h"
#include "extcostform.h"
#include "inventorycheckform.h"
#include "inventoryform.h"
#include "inventoryleftform.h"
#include "itemselectform.h"
#include "loginoption.h"
#include "mainwindow.h"
#include "modemsetdlg.h"
#include "numberfield.h"
#include "orderform.h"
#include "orderitemform.h"
#include "parameterdlg.h"
#include "paydlg.h"
#include "payform.h"
#include "printviewdialog.h"
#include "reportdesigner.h"
#include "saleform.h"
#include "saleitemform.h"
#include "settingdlg.h"
#include "stepdefineform.h"
#include "stepitemform.h"
#include "stockinform.h"
#include "stockoutform.h"
#include "systemparamdlg.h"
#include "tdpreviewdialog.h"
#include "testsupport.h"
#include "usermodel.h"
#include "xinputdlg.h"

#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// Every window of the program that holds a field a number is typed into, opened as the clerk opens it: each line
// field's number validator is the number road's own (Qt's own would tidy the text when the field is left, so that
// "1,2500" reads as 12500 where the road refuses it naming the field), and each number spin box is under the
// watch of typed keys (which reads its text through the road when it is left, and keeps what its own reading
// would drop). The source guard of the number keys finds such validators made in the sources; this finds them
// however they come into a window.
class TestNumberWidgets : public QObject {
    Q_OBJECT

    using Make = std::function<QWidget*()>;
    struct Window {
        const char* name;
        Make make;
        // The program's sources (path without its ending) that give this window its number fields.
        QStringList sources;
    };

    template <typename T> static Make plain()
    {
        return [] { return new T; };
    }

    static QList<Window> windows()
    {
        return {
            { "MainWindow", plain<MainWindow>(), { "delivery/deliverypanel" } },
            { "ReportDesigner", plain<ReportDesigner>(), { "print/pageformatedit" } },
            { "LoginOption", plain<LoginOption>(), { "db/loginoption" } },
            { "ModemSetDlg", plain<ModemSetDlg>(), { "fax/modemsetdlg" } },
            { "SystemParamDlg", plain<SystemParamDlg>(), { "shell/systemparamdlg" } },
            { "SettingDlg", plain<workshop::SettingDlg>(), { "screen/settingdlg" } },
            { "DesignSettingDlg", plain<DesignSettingDlg>(), { "design/designsettingdlg" } },
            { "DesignForm", plain<DesignForm>(), { "design/designform" } },
            { "OrderForm", plain<OrderForm>(), { "entry/orderform" } },
            { "OrderItemForm", plain<OrderItemForm>(), { "entry/orderitemform" } },
            { "ExtCostForm", plain<ExtCostForm>(), { "orders/extcostform" } },
            { "PayDlg", plain<PayDlg>(), { "delivery/paydlg" } },
            { "PayForm", plain<PayForm>(), { "delivery/payform" } },
            { "InventoryForm", plain<InventoryForm>(), { "inventory/inventoryform" } },
            { "InventoryCheckForm", plain<InventoryCheckForm>(), { "inventory/inventorycheckform" } },
            { "InventoryLeftForm", plain<InventoryLeftForm>(), { "inventory/inventoryleftform" } },
            { "ItemSelectForm", plain<ItemSelectForm>(), { "inventory/itemselectform" } },
            { "StockInForm", plain<StockInForm>(), { "inventory/stockdocumentform" } },
            { "StockOutForm", plain<StockOutForm>(), { "inventory/stockdocumentform" } },
            { "StepDefineForm", plain<StepDefineForm>(), { "process/stepdefineform" } },
            { "StepItemForm", plain<StepItemForm>(), { "process/stepitemform" } },
            { "SaleForm", plain<SaleForm>(), { "sales/saleform" } },
            { "SaleItemForm", plain<SaleItemForm>(), { "sales/saleitemform" } },
            { "ParameterDlg", plain<ParameterDlg>(), {} },
            // The number prompt, as a count is asked.
            { "XInputDlg",
                [] {
                    auto* prompt = new XInputDlg;
                    prompt->setValue(1);
                    return prompt;
                },
                { "kit/xinputdlg" } },
            { "PrintViewDialog",
                [] {
                    auto* model = new QSqlQueryModel;
                    auto* dialog = new PrintViewDialog(model);
                    model->setParent(dialog);
                    return dialog;
                },
                { "kit/printviewdialog" } },
            { "TDPreviewDialog",
                [] {
                    auto* view = new QTableView;
                    view->setModel(new QStandardItemModel(3, 2, view));
                    auto* printer = new QPrinter(QPrinter::HighResolution);
                    auto* dialog = new TDPreviewDialog(view, printer);
                    connect(dialog, &QObject::destroyed, [view, printer] {
                        delete view;
                        delete printer;
                    });
                    return dialog;
                },
                { "kit/tdpreviewdialog" } },
        };
    }

    // Sources that give number fields to no window of their own, each with why.
    static QHash<QString, QString> roads()
    {
        const QString road = QStringLiteral("the number road: its validators and its watch of typed keys");
        return {
            { "kit/numberfield", road },
            { "kit/datefield", QStringLiteral("date fields: no number is typed into them") },
            { "delivery/money", road + QStringLiteral(" for money, set by the windows that call it") },
            { "inventory/stocktext", road + QStringLiteral(" for stock, set by the windows that call it") },
            { "formula/orderformscript", QStringLiteral("a formula's number prompt: the prompt walked above") },
        };
    }

    // What of the window is off the number road, each by its object's name.
    static QStringList offTheRoad(QWidget* window)
    {
        // Polished as shown: the watch of typed keys takes each spin box as it is polished.
        window->ensurePolished();
        QStringList found;
        for (QLineEdit* line : window->findChildren<QLineEdit*>()) {
            const QValidator* validator = line->validator();
            if (qobject_cast<const QIntValidator*>(validator)
                && !dynamic_cast<const NumberField::WholeValidator*>(validator))
                found << line->objectName() + QStringLiteral(": QIntValidator");
            if (qobject_cast<const QDoubleValidator*>(validator)
                && !dynamic_cast<const NumberField::DecimalValidator*>(validator))
                found << line->objectName() + QStringLiteral(": QDoubleValidator");
        }
        for (QAbstractSpinBox* box : window->findChildren<QAbstractSpinBox*>())
            if ((qobject_cast<QSpinBox*>(box) || qobject_cast<QDoubleSpinBox*>(box)) && box->keyboardTracking())
                found << box->objectName() + QStringLiteral(": a spin box without the watch of typed keys");
        return found;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        installChineseUi();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void numberFieldsOnTheRoad_data()
    {
        QTest::addColumn<int>("index");
        const QList<Window> all = windows();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void numberFieldsOnTheRoad()
    {
        QFETCH(int, index);
        const std::unique_ptr<QWidget> window(windows().at(index).make());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList found = offTheRoad(window.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Every source that sets a validator, calls a road that does, or makes a number spin box gives its fields to a
    // window walked above, or is a road listed with why: the next window with number fields cannot be left out
    // unseen.
    void everyWindowWithNumberFieldsIsWalked()
    {
        static const QRegularExpression code(
            QStringLiteral("setValidator\\(|\\bQ(Double)?SpinBox\\b|\\bacceptNumbers(Only)?\\("));
        static const QRegularExpression form(QStringLiteral("class=\"Q(Double)?SpinBox\""));
        QSet<QString> walked;
        for (const Window& w : windows())
            for (const QString& source : w.sources)
                walked << source;
        const QHash<QString, QString> exempt = roads();
        QStringList missing;
        QSet<QString> seen;
        for (const auto& [relative, text] :
            TestSupport::programSources({ QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h") })) {
            const QString source = relative.section(QLatin1Char('.'), 0, 0);
            if (!text.contains(relative.endsWith(QLatin1String(".ui")) ? form : code))
                continue;
            seen << source;
            if (!walked.contains(source) && !exempt.contains(source))
                missing << relative;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        // A listed source that no longer gives number fields would keep a place the next one could take unseen.
        QStringList gone;
        for (const QString& source : walked + QSet<QString>(exempt.keyBegin(), exempt.keyEnd()))
            if (!seen.contains(source))
                gone << source;
        QVERIFY2(gone.isEmpty(), qPrintable(gone.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestNumberWidgets)
#include "tst_numberwidgets.moc"
