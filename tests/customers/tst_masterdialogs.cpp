/*
 * Drives the master list forms, views and dialogs without a user: fields are set and buttons
 * clicked in code, and the outcome is read from the database, the dialog result or the text of the
 * message shown. Message boxes are answered through DialogAnswer, which has to be told what to
 * press before the call that opens the box, since a modal box holds up the caller until it is
 * closed. The tables used are emptied before each test, so row numbers and counts follow from what
 * the test itself adds.
 */
#include "customercategorydlg.h"
#include "customercategoryform.h"
#include "customercategorymodel.h"
#include "customercategoryview.h"
#include "customermodel.h"
#include "deliverycompanydlg.h"
#include "deliverycompanymodel.h"
#include "deliverycompanyview.h"
#include "deliverycompayform.h"
#include "regiondlg.h"
#include "regionform.h"
#include "regionmodel.h"
#include "regionview.h"
#include "salesmandlg.h"
#include "salesmanform.h"
#include "salesmanmodel.h"
#include "salesmanview.h"
#include "shopdlg.h"
#include "shopmodel.h"
#include "shopview.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace TestSupport;

// The master list forms, views and dialogs: adding, changing, deleting and picking entries.
class TestMasterDialogs : public QObject {
    Q_OBJECT

private:
    // Works for any model that can be built from -1 and has name, save() and id. The ids come back
    // in the order of the names, so the first id belongs to the first name.
    template <typename Model> static QList<int> addNames(const QStringList& names)
    {
        QList<int> ids;
        for (const QString& n : names) {
            Model m(-1);
            m.name = n;
            m.save();
            ids << m.id;
        }
        return ids;
    }

    // Replaces the selection but leaves the current index where it was, as the selection model's
    // select() doesn't move it. Tests use this to tell selected rows from the current row. The
    // flags add row after row and widen each single cell to its whole row.
    static void selectRows(QTableView* view, const QList<int>& rows)
    {
        view->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(
                view->model()->index(r, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    // Runs after each test function and data row, so trouble with an arranged answer is reported
    // against the test that arranged it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // Customers are cleared too, because the shop deletion test stores one.
        for (const char* t : { "salesman", "region", "customer_category", "shop", "delivery_company", "customer" })
            QSqlQuery(QString("DELETE FROM `%1`").arg(t));
    }

    void salesmanFormNeedsName()
    {
        // With two regions on offer the box must still open empty: the field is hidden, so a
        // region chosen by default would be saved without the user seeing it.
        addNames<RegionModel>({ "华东", "华北" });
        SalesmanForm form;
        QVERIFY(form.cbRegion->currentText().isEmpty());
        // isHidden() tells whether a widget was hidden on purpose. isVisible() would prove nothing
        // here, as the form is never shown and its children are invisible anyway.
        QVERIFY(form.cbRegion->isHidden() && form.leDepartment->isHidden());
        form.pbSave->click();
        // The first click comes with an empty name: the form must neither close as accepted nor
        // write a row. The same form is then filled in and saved, so a refusal doesn't spoil it
        // for a second try.
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(rowCount("salesman"), 0);
        form.leName->setText("李四");
        form.teNote->setPlainText("note");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QSqlQuery q("SELECT name, region, department, note FROM salesman");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("李四"));
        QCOMPARE(q.value(1).toString(), QString());
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toString(), QString("note"));
    }

    void hiddenFieldsWrittenBack()
    {
        // The form hides region and department, yet a save must not blank them. Only the name is
        // changed in the form; the other two have to come back as they were stored.
        addNames<RegionModel>({ "华东" });
        SalesmanModel s(-1);
        s.name = "王五";
        s.region = "华东";
        s.department = "二部";
        QVERIFY(s.save());
        {
            SalesmanForm form;
            form.load(s.id);
            form.leName->setText("王五五");
            form.pbSave->click();
        }
        const SalesmanModel saved(s.id);
        QCOMPARE(saved.name, QString("王五五"));
        QCOMPARE(saved.region, QString("华东"));
        QCOMPARE(saved.department, QString("二部"));
        // A region the region list no longer holds stays the salesman's.
        SalesmanModel moved(-1);
        moved.name = "赵六";
        // This region was never added to the region table, so the hidden box has no such entry to
        // offer, and the value has to be kept some other way through load and save.
        moved.region = "华南";
        QVERIFY(moved.save());
        {
            SalesmanForm form;
            form.load(moved.id);
            form.teNote->setPlainText("调走");
            form.pbSave->click();
        }
        QCOMPARE(SalesmanModel(moved.id).note, QString("调走"));
        QCOMPARE(SalesmanModel(moved.id).region, QString("华南"));

        CustomerCategoryModel c(-1);
        c.name = "金牌";
        // Nine decimals are more than Qt's default of six significant digits, which would show
        // 0.123457. Saving the untouched form would then store the rounded number, so the text has
        // to carry the full value.
        c.discount = 0.123456789;
        c.note = "keep";
        QVERIFY(c.save());
        {
            CustomerCategoryForm form;
            form.load(c.id);
            QCOMPARE(form.leDiscount->text(), QString("0.123456789"));
            form.pbSave->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(CustomerCategoryModel(c.id).discount, 0.123456789);
        QCOMPARE(CustomerCategoryModel(c.id).note, QString("keep"));
    }

    void formOfVanishedRowStaysOpen()
    {
        const int id = addNames<RegionModel>({ "华东" }).first();
        RegionForm form;
        // The order matters: the form loads the row first and the row is deleted afterwards, so
        // the form holds an id that no longer leads anywhere when it saves.
        form.load(id);
        QVERIFY(RegionModel::remove(id));
        form.leName->setText("华西");
        // the user is told that the row is gone, not left guessing
        DialogAnswer::press("确定");
        form.pbSave->click();
        QVERIFY(DialogAnswer::lastText().contains("已被其他用户删除"));
        // The form stays open so that what was typed isn't lost, and the count below shows that
        // the deleted region wasn't inserted again.
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(rowCount("region"), 0);
    }

    void deliveryCompanyForm()
    {
        DeliveryCompayForm form;
        // Each field after the name gets the number of its column in the query below, so telephone
        // is "1" and address "4". The loop can then compare column i with the text of i, and two
        // fields swapped by the form would show at once.
        form.leName->setText("德邦");
        form.leTel->setText("1");
        form.leFax->setText("2");
        form.lePerson->setText("3");
        form.leAddress->setText("4");
        form.teNote->setPlainText("5");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QSqlQuery q("SELECT name, telephone, fax, person, address, note FROM delivery_company");
        QVERIFY(q.next());
        for (int i = 1; i < 6; ++i)
            QCOMPARE(q.value(i).toString(), QString::number(i));
    }

    void viewColumns()
    {
        SalesmanView salesmen;
        // Column 1, the name, is checked as well, since a view that hid everything would pass the
        // other two checks.
        QVERIFY(salesmen.isColumnHidden(0) && salesmen.isColumnHidden(3) && !salesmen.isColumnHidden(1));
        QCOMPARE(salesmen.columnWidth(1), 200);
        CustomerCategoryView categories;
        QVERIFY(categories.isColumnHidden(2) && categories.isColumnHidden(3) && !categories.isColumnHidden(1));
    }

    void deleteAsksAndKeepsCustomers()
    {
        addNames<ShopModel>({ "一店", "二店", "三店" });
        CustomerModel c(-1);
        c.name = "客户";
        // The customer keeps the shop as text. Deleting 二店 from the list must leave that text
        // alone, which the last line of the test checks.
        c.shop = "二店";
        QVERIFY(c.save());
        ShopView view;
        // Nothing is selected yet, so del() has to stop at a notice and not ask for confirmation.
        DialogAnswer::press("OK");
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QString("请现在要删除的行"));

        selectRows(&view, { 0, 1 });
        // Answering no must leave all three shops in place. The question names the number of
        // selected rows, here 2.
        DialogAnswer::press("否(N)");
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QString("您确定要删除这2行吗"));
        QCOMPARE(rowCount("shop"), 3);

        // Selected afresh, so the second try doesn't depend on what the refused deletion did to
        // the selection.
        selectRows(&view, { 0, 1 });
        DialogAnswer::press("是(Y)");
        view.del();
        // The view's own model has to drop the deleted rows too, without the test asking it to
        // read again: three shops less two leaves one.
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(ShopModel::getNames(), QStringList { "三店" });
        QCOMPARE(CustomerModel(c.id).shop, QString("二店"));
    }

    void editWithoutCurrentRow_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("button");
        // An empty noCurrent means that edit() is expected to show nothing at all, which the test
        // checks in a different way from a message.
        QTest::addColumn<QString>("noCurrent");
        QTest::addColumn<QString>("noSelection");
        QTest::newRow("regions") << "region"
                                 << "OK"
                                 << ""
                                 << "请现在要删除的行";
        QTest::newRow("salesmen") << "salesman"
                                  << "OK"
                                  << ""
                                  << "请现在要删除的行";
        QTest::newRow("shops") << "shop"
                               << "OK"
                               << "请选择一个客户."
                               << "请现在要删除的行";
        QTest::newRow("delivery companies") << "delivery"
                                            << "OK"
                                            << ""
                                            << "请现在要删除的行";
        // This list differs from the others in its button caption as well as in both texts, which
        // is why the caption is a data column.
        QTest::newRow("categories") << "category"
                                    << "确定"
                                    << "请选择一个客户"
                                    << "请选择要删除的行";
    }
    void editWithoutCurrentRow()
    {
        QFETCH(QString, view);
        QFETCH(QString, button);
        QFETCH(QString, noCurrent);
        QFETCH(QString, noSelection);
        // Held through the base class, so the same edit() and del() calls serve the five views.
        // The tables are empty at this point, so there is neither a current row nor a selection.
        std::unique_ptr<MasterListView> list;
        if (view == "region")
            list = std::make_unique<RegionView>();
        else if (view == "salesman")
            list = std::make_unique<SalesmanView>();
        else if (view == "shop")
            list = std::make_unique<ShopView>();
        else if (view == "delivery")
            list = std::make_unique<DeliveryCompanyView>();
        else
            list = std::make_unique<CustomerCategoryView>();

        if (noCurrent.isEmpty()) {
            // Some lists say nothing: a dialog shown anyway is closed and counted.
            bool shown = false;
            // If edit() did open a modal dialog, it would block in its own event loop. The timer
            // fires within that loop, notes the dialog and closes it, so the test fails on the
            // flag instead of hanging. If edit() returns straight away, no loop runs and the timer
            // never fires.
            QTimer watch;
            connect(&watch, &QTimer::timeout, &watch, [&]() {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    shown = true;
                    modal->close();
                }
            });
            watch.start(20);
            list->edit();
            QVERIFY(!shown);
        } else {
            DialogAnswer::press(button);
            list->edit();
            QCOMPARE(DialogAnswer::lastText(), noCurrent);
        }
        DialogAnswer::press(button);
        list->del();
        QCOMPARE(DialogAnswer::lastText(), noSelection);
    }

    void pickByDoubleClick()
    {
        addNames<SalesmanModel>({ "甲", "乙", "丙" });
        SalesmanDlg dlg;
        // A selected row alone gives no name, because the dialog goes by the current row.
        selectRows(dlg.view, { 0 });
        QCOMPARE(dlg.getCurrentName(), QString());
        const QModelIndex second = dlg.view->model()->index(1, 1);
        dlg.view->setCurrentIndex(second);
        // The current row stays 乙 while 甲 and 丙 are selected, so the name picked at the end can
        // only have come from the current row.
        selectRows(dlg.view, { 0, 2 });
        // The signal is emitted directly, so the dialog needs neither to be shown nor to receive
        // mouse events.
        emit dlg.view->doubleClicked(second);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.getCurrentName(), QString("乙"));
    }

    void deliveryCompanyPick()
    {
        DeliveryCompanyModel d(-1);
        d.name = "顺丰";
        d.telephone = "95338";
        d.fax = "fax";
        d.person = "王";
        d.address = "杭州";
        // The note is left unset, and the dialog has to hand it over as an empty string.
        QVERIFY(d.save());
        DeliveryCompanyDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("货运公司"));
        const QModelIndex row = dlg.view->model()->index(0, 1);
        dlg.view->setCurrentIndex(row);
        emit dlg.view->doubleClicked(row);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Accepting copies the row into the dialog's own fields, where the caller picks up more
        // than the name.
        QCOMPARE(dlg.name, QString("顺丰"));
        QCOMPARE(dlg.telephone, QString("95338"));
        QCOMPARE(dlg.note, QString());
    }

    void keywordNarrowsList()
    {
        addNames<CustomerCategoryModel>({ "金牌", "银牌", "100%", "100x" });
        CustomerCategoryDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("客户类别 "));
        dlg.leKeywords->setText("%");
        // Only "100%" contains the character; as a wildcard it would have kept all four entries.
        QCOMPARE(dlg.view->model()->rowCount(), 1);
        // The model reads the rows it holds again itself as its filter is set: one reading, not two.
        const qlonglong before = TestSupport::statementsSent();
        dlg.leKeywords->setText("牌");
        // Taken before rowCount() is asked, so the difference covers just the change of keyword.
        QCOMPARE(TestSupport::statementsSent() - before, 1);
        QCOMPARE(dlg.view->model()->rowCount(), 2);
        // An empty keyword lifts the filter, and the four entries come back.
        dlg.leKeywords->clear();
        QCOMPARE(dlg.view->model()->rowCount(), 4);
    }
};

QTEST_MAIN(TestMasterDialogs)
#include "tst_masterdialogs.moc"
