#include "chineseui.h"
#include "datefield.h"
#include "deliverypanel.h"
#include "deliverywatch.h"
#include "makegivedlg.h"
#include "orderdelegate.h"
#include "orderform.h"
#include "ordermodel.h"
#include "payform.h"
#include "saleform.h"
#include "stepitemdelegate.h"
#include "stepitemform.h"
#include "stockinform.h"
#include "stockoutform.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// Every date and time field a window stores refuses, naming itself, a value that cannot exist typed into
// it, before anything is stored; and no date field of the program is outside this table or the list of
// fields that only choose what a list shows.
class TestDateFields : public QObject {
    Q_OBJECT

    using Factory = std::function<QWidget*()>;

    // Source files holding a date or time field that a window stores, and the tested rows covering them.
    static QStringList storedSources()
    {
        return { "process/stepitemform.ui", "process/makegivedlg.ui", "delivery/payform.ui",
            "delivery/deliverypanel.ui", "inventory/stockinform.ui", "inventory/stockoutform.ui", "sales/saleform.ui",
            "entry/orderform.ui", "process/stepitemdelegate.cpp", "orders/orderdelegate.cpp" };
    }
    // Fields that choose the day or range a list shows, and fields shown but never typed into.
    static QStringList otherSources()
    {
        return { "sales/salesearchpanel.ui", "sales/salewindow.cpp", "fax/messagesearchpanel.ui", "fax/faxwindow.cpp",
            "process/stamake.ui", "process/stamakesearchpanel.ui", "process/makelogdlg.ui", "delivery/stadelivery.ui",
            "delivery/stapay.ui", "orders/orderfilter.ui", "shell/mainwindow.cpp", "screen/datawindow.ui",
            "inventory/stockhistorypanel.ui", "inventory/stainventory.ui", "inventory/inventorycheckpanel.ui",
            "inventory/inventoryleftdlg.ui", "inventory/stockinpanel.ui", "inventory/stockoutpanel.ui",
            // disabled: the check's days are the program's
            "inventory/inventorycheckform.ui" };
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        // The program's language and its date formats.
        installChineseUi();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void impossibleValueIsRefused_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("save");
        QTest::newRow("step start") << Factory([] { return new StepItemForm; }) << "dteStart"
                                    << "开始时间"
                                    << "save";
        QTest::newRow("step finish") << Factory([] { return new StepItemForm; }) << "dteEnd"
                                     << "完成时间"
                                     << "save";
        QTest::newRow("assignment") << Factory([] { return new MakeGiveDlg; }) << "deAssign"
                                    << "分配时间"
                                    << "saveToLog";
        QTest::newRow("payment") << Factory([] { return new PayForm; }) << "dePayDate"
                                 << "付款日期"
                                 << "save";
        QTest::newRow("delivery") << Factory([] { return new DeliveryPanel; }) << "deDeliveryDate"
                                  << "发货日期"
                                  << "save";
        QTest::newRow("stock-in") << Factory([] { return new StockInForm; }) << "deDate"
                                  << "日期"
                                  << "save";
        QTest::newRow("stock-out") << Factory([] { return new StockOutForm; }) << "deDate"
                                   << "日期"
                                   << "save";
        QTest::newRow("sale") << Factory([] { return new SaleForm; }) << "deDate"
                              << "日期"
                              << "save";
        QTest::newRow("order date") << Factory([] { return new OrderForm; }) << "deOrderDate"
                                    << "下单日期"
                                    << "saveOrder";
        QTest::newRow("order due") << Factory([] { return new OrderForm; }) << "deDueDate"
                                   << "预计交货"
                                   << "saveOrder";
    }
    void impossibleValueIsRefused()
    {
        QFETCH(Factory, make);
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, save);
        std::unique_ptr<QWidget> form(make());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        auto* edit = form->findChild<QDateTimeEdit*>(field);
        QVERIFY(edit);
        QVERIFY(edit->isEnabled());
        const QDateTime before = edit->dateTime();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setSelectedSection(edit->sectionAt(0));
        QTest::keyClicks(edit, QStringLiteral("2026/13/45 99:99"));
        DialogAnswer::press(QStringLiteral("确定"));
        QVERIFY(QMetaObject::invokeMethod(form.get(), save.toLatin1().constData()));
        const QString message = DialogAnswer::lastText();
        QVERIFY2(message.contains(QStringLiteral("“%1”无法识别:2026/13/45").arg(label)), qPrintable(message));
        QCOMPARE(edit->dateTime(), before);
    }

    void cellRefusesImpossibleValue_data()
    {
        QTest::addColumn<std::function<QAbstractItemDelegate*()>>("make");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");
        QTest::newRow("step list, finish time")
            << std::function<QAbstractItemDelegate*()>([] { return new StepItemDelegate; }) << 5 << "2026-13-45";
        QTest::newRow("order list, due date")
            << std::function<QAbstractItemDelegate*()>([] { return new OrderDelegate; }) << int(OrderModel::ColDueDate)
            << "2026-13-45";
    }
    // A date typed into a list's cell that cannot be read keeps the stored one, and the user hears which column
    // refused it once the editor's commit is done (the editor closes meanwhile).
    void cellRefusesImpossibleValue()
    {
        QFETCH(std::function<QAbstractItemDelegate*()>, make);
        QFETCH(int, column);
        QFETCH(QString, keys);
        QStandardItemModel model(2, column + 1);
        model.setHeaderData(column, Qt::Horizontal, QStringLiteral("那一列"));
        const QModelIndex cell = model.index(1, column);
        model.setData(cell, QDateTime(QDate(2026, 12, 17), QTime(5, 3)));
        const QVariant stored = cell.data();
        QTableView view;
        std::unique_ptr<QAbstractItemDelegate> delegate(make());
        view.setItemDelegate(delegate.get());
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(cell);
        view.edit(cell);
        QDateTimeEdit* edit = nullptr;
        QTRY_VERIFY((edit = view.findChild<QDateTimeEdit*>()) != nullptr);
        edit->setFocus();
        edit->setSelectedSection(edit->sectionAt(0));
        QTest::keyClicks(edit, keys);
        DialogAnswer::press(QStringLiteral("确定"));
        DeliveryWatch watch;
        const QStringList inside = watch.during([&] { delegate->setModelData(edit, &model, cell); });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“那一列”无法识别:2026-13-45")),
            qPrintable(DialogAnswer::lastText()));
        QCOMPARE(cell.data(), stored);
    }

    // A new date field is either stored, and then refused by its window as above, or is one of the fields
    // that only choose what a list shows; and no window reads a date out of a line edit's text.
    void everyDateFieldIsClassified()
    {
        static const QRegularExpression uiField(QStringLiteral("class=\"Q(Date|Time|DateTime)Edit\""));
        static const QRegularExpression codeField(QStringLiteral("new Q(Date|Time|DateTime)Edit\\b"));
        static const QRegularExpression dateFromText(
            QStringLiteral("(fromString|toDate|toDateTime|toTime)\\([^;]*->text\\(\\)"));
        QStringList found;
        QStringList readFromText;
        for (const auto& [relative, text] :
            TestSupport::programSources({ QStringLiteral("*.ui"), QStringLiteral("*.cpp") })) {
            if (text.contains(relative.endsWith(QLatin1String(".ui")) ? uiField : codeField))
                found << relative;
            if (text.contains(dateFromText))
                readFromText << relative;
        }
        QStringList known = storedSources() + otherSources();
        found.sort();
        known.sort();
        QCOMPARE(found, known);
        QCOMPARE(readFromText, QStringList());
    }
};

QTEST_MAIN(TestDateFields)
#include "tst_datefields.moc"
