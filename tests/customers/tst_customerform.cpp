/*
 * Drives the customer form as a user would and compares its fields and messages with what the
 * customer table then holds. initTestCase sets up the database, a small pinyin dictionary in the
 * program directory and two entries in each master list; these last for the whole run, while init
 * empties only the customers. Modal dialogs would block a test, so the handler or button that
 * answers one is registered with DialogAnswer first, and the call that opens it follows. Some
 * tests open the form through CustomerView, others create it directly and click its save button.
 */
#include "customercategorymodel.h"
#include "customerform.h"
#include "customermodel.h"
#include "customerview.h"
#include "dbtools.h"
#include "deliverycompanydlg.h"
#include "deliverycompanymodel.h"
#include "programdir.h"
#include "regionmodel.h"
#include "salesmandlg.h"
#include "salesmanmodel.h"
#include "shopmodel.h"
#include "testsupport.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

using namespace TestSupport;

namespace {
// Emits the signal itself, so the view need not be shown or laid out. The row is made current
// first, as a real double click would do, and it must exist or the index is invalid.
void doubleClickRow(QAbstractItemView* view, int row)
{
    const QModelIndex index = view->model()->index(row, 1);
    view->setCurrentIndex(index);
    emit view->doubleClicked(index);
}

// Chinese text as an input method commits it into the field.
void commitText(QWidget* field, const QString& text)
{
    // sendEvent delivers before it returns, so the event can live on the stack and the text is in
    // the field afterwards.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}
}

// The customer edit form: code proposal from the pinyin dictionary, saving new and stored
// customers with their failures, and the master list pickers beside the choices.
class TestCustomerForm : public QObject {
    Q_OBJECT

private:
    // Works for a model that can be built from an id, has a name and a save(); the id -1 stands
    // for a record not stored yet.
    template <typename Model> static void addNames(const QStringList& names)
    {
        for (const QString& n : names) {
            Model m(-1);
            m.name = n;
            QVERIFY(m.save());
        }
    }

private slots:
    // Runs after every test function and every data row, so a dialog answer left over is reported
    // where it arose.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        const QString dir = TestSupport::makeProgramDir();
        QVERIFY(!dir.isEmpty());
        // A small dictionary of known readings, several of them for one character.
        QFile::remove(dir + "/pinyin.dat");
        {
            // A connection name of its own keeps the default connection on the customer database.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(dir + "/pinyin.dat");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE pinyinTable2 (pinyin TEXT, hanzi TEXT, num INTEGER)"));
            // The order of the rows counts: "长" has cháng before zhǎng and "行" has háng before
            // xíng, and the proposal takes the first reading, so "长行" gives "ch".
            const QList<QPair<QString, QString>> rows { { "mén", "门" }, { "chuāng", "窗" }, { "cháng", "长" },
                { "zhǎng", "长" }, { "háng", "行" }, { "xíng", "行" }, { "ài", "爱" } };
            for (const auto& [reading, hanzi] : rows) {
                QVERIFY(q.prepare("INSERT INTO pinyinTable2 VALUES (?, ?, 0)"));
                q.addBindValue(reading);
                q.addBindValue(hanzi);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            db.close();
        }
        // Comes after the inner block, where the database handle and its query have gone; Qt warns
        // when a connection still in use is removed.
        QSqlDatabase::removeDatabase("fixture");

        // Two entries per list: tests below count on 2, and on 3 after adding a salesman.
        addNames<RegionModel>({ "华东", "华北" });
        addNames<SalesmanModel>({ "李四", "王五" });
        addNames<CustomerCategoryModel>({ "金牌", "银牌" });
        addNames<ShopModel>({ "一店", "二店" });
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // The master lists are left alone, so a test that adds to one has to take its entry out again.
    void init() { QSqlQuery("DELETE FROM customer"); }

    void codeProposal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("two characters") << "门窗"
                                        << "mc";
        QTest::newRow("blanks around") << "  门窗 "
                                       << "mc";
        QTest::newRow("several readings take the first") << "长行"
                                                         << "ch";
        QTest::newRow("latin letters add nothing") << "A门B窗1"
                                                   << "mc";
        // The reading is "ài", but the code gets the plain letter without its tone mark.
        QTest::newRow("tone mark on the first letter") << "爱"
                                                       << "a";
        // The second character is not in the dictionary and, lying outside the basic plane, takes
        // two QChars. Neither half may add anything to the "m" of the first.
        QTest::newRow("unknown character") << "门𠮷"
                                           << "m";
        QTest::newRow("blanks only") << "   "
                                     << "";
    }
    void codeProposal()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        CustomerForm form;
        // Setting a name replaces whatever code is there, even by an empty one when the name is
        // only blanks.
        form.leCode->setText("hand made");
        form.setName(name);
        QCOMPARE(form.leCode->text(), code);
    }

    // 添加 opens with no region, salesman, brand or shop that nobody chose: saved untouched they stay empty, and a
    // name typed there (as an input method commits it, or key by key) is the name stored, not added to another.
    void newCustomerChoosesNothing_data()
    {
        // The box is the object name of the combo box to type into; an empty one leaves all four
        // alone.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byInputMethod");
        QTest::newRow("untouched") << ""
                                   << "" << false;
        QTest::newRow("salesman, input method") << "cbSalesman"
                                                << "李娜" << true;
        QTest::newRow("salesman, keys") << "cbSalesman"
                                        << "Lina" << false;
        QTest::newRow("region") << "cbRegion"
                                << "华南" << true;
        QTest::newRow("brand") << "cbCategory"
                               << "铜牌" << true;
        QTest::newRow("shop") << "cbShop"
                              << "三店" << true;
    }
    void newCustomerChoosesNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, byInputMethod);
        CustomerView view;
        QStringList shown;
        // The handler runs while view.add() below is waiting in the form, so the locals it
        // captures by reference are still alive.
        DialogAnswer::handleNext<CustomerForm>([&](CustomerForm* form) {
            for (QComboBox* combo : { form->cbRegion, form->cbSalesman, form->cbCategory, form->cbShop }) {
                // The lists hold just their two entries, with no blank one added: an empty text
                // here means that nothing is chosen.
                QCOMPARE(combo->count(), 2);
                shown << combo->currentText();
            }
            if (!box.isEmpty()) {
                QLineEdit* line = form->findChild<QComboBox*>(box)->lineEdit();
                // Clicks into the field as a user does before typing. Text already standing there
                // would mix with the typed name and fail the comparison below.
                QTest::mouseClick(line, Qt::LeftButton);
                if (byInputMethod)
                    commitText(line, typed);
                else
                    QTest::keyClicks(line, typed);
            }
            form->pbSave->click();
        });
        view.add("门窗");
        QVERIFY(DialogAnswer::settled());
        // Also fails when the form never opened, since the list would then be empty instead of
        // holding four empty texts.
        QCOMPARE(shown, QStringList(4, QString()));
        const CustomerModel c(QString("门窗"));
        QVERIFY(c.id > 0);
        // Only the column of the box typed into may be filled; the other three must stay empty,
        // which also catches a value stored in the wrong column.
        QCOMPARE(c.region, box == "cbRegion" ? typed : QString());
        QCOMPARE(c.salesman, box == "cbSalesman" ? typed : QString());
        QCOMPARE(c.category, box == "cbCategory" ? typed : QString());
        QCOMPARE(c.shop, box == "cbShop" ? typed : QString());
        // Nobody typed a code: it was proposed from the name handed to view.add(). The discount
        // field was left alone as well and is stored as 0.
        QCOMPARE(c.code, QString("mc"));
        QCOMPARE(c.discount, 0.0);
    }

    // A stored customer without a salesman opens without one and keeps none; a salesman picked is stored.
    void storedEmptyChoiceStaysEmpty()
    {
        CustomerModel c(-1);
        c.name = "门窗";
        QVERIFY(c.save());
        CustomerForm form;
        // Loading must not fall back to the first salesman in the list, or a save for the
        // telephone alone would assign him to the customer.
        form.load(c.id);
        QCOMPARE(form.cbSalesman->currentText(), QString());
        QTest::keyClicks(form.leTel, "138");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(CustomerModel(c.id).salesman, QString());
        QCOMPARE(CustomerModel(c.id).telephone, QString("138"));
        CustomerForm again;
        again.load(c.id);
        // The entry is looked up by its text, so the test does not depend on the order of the
        // list.
        again.cbSalesman->setCurrentIndex(again.cbSalesman->findText("王五"));
        again.pbSave->click();
        QCOMPARE(CustomerModel(c.id).salesman, QString("王五"));
    }

    void emptyNameIsMarked()
    {
        CustomerForm form;
        // The missing name is shown by the colour of the field and not by a message, so no dialog
        // answer is arranged.
        form.pbSave->click();
        QCOMPARE(form.leName->styleSheet(), QString("background-color: rgb(255, 176, 178);"));
        // A form that was never closed reports Rejected, the starting value of a dialog's result.
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(rowCount("customer"), 0);
        // blanks only count as a name
        form.leName->setText("  ");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(rowCount("customer"), 1);
    }

    void loadShowsStoredValues()
    {
        CustomerModel c(-1);
        c.name = "门窗";
        c.code = "own";
        c.region = "华北";
        // This name is not in the salesman table, as for someone who has left. The form must still
        // show it and write it back.
        c.salesman = "离职的人";
        c.discount = 0.85;
        c.note = "n";
        QVERIFY(c.save());
        CustomerForm form;
        form.load(c.id);
        QCOMPARE(form.leName->text(), QString("门窗"));
        QCOMPARE(form.leCode->text(), QString("own"));
        QCOMPARE(form.cbRegion->currentText(), QString("华北"));
        QCOMPARE(form.cbSalesman->currentText(), QString("离职的人"));
        QCOMPARE(form.leDiscount->text(), QString("0.85"));
        QCOMPARE(form.teNote->toPlainText(), QString("n"));

        // A discount that is no number is refused by its name, the customer as it was; an empty one is none.
        form.leDiscount->setText("abc");
        form.leTel->setText("138");
        // Registered before the click, because the message holds up the save until it is answered.
        DialogAnswer::press("确定");
        form.pbSave->click();
        QVERIFY2(DialogAnswer::lastText().contains("“折扣”不是数字:abc"), qPrintable(DialogAnswer::lastText()));
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // The refused save must not write part of the form: the discount is still 0.85.
        QCOMPARE(CustomerModel(c.id).discount, 0.85);
        // Same form, next attempt: an empty discount is accepted and stored as 0, and the
        // telephone typed before the refusal goes in with it.
        form.leDiscount->clear();
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const CustomerModel saved(c.id);
        QCOMPARE(saved.telephone, QString("138"));
        QCOMPARE(saved.discount, 0.0);
        QCOMPARE(saved.salesman, QString("离职的人"));
        QCOMPARE(rowCount("customer"), 1);
    }

    // A choice typed into the form that its list does not hold (a salesman not in the salesman table) is what the
    // customer has: added from the list and corrected there, the customer keeps it.
    void typedChoiceOutlivesACorrection_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::newRow("salesman") << "cbSalesman"
                                  << "salesman";
        QTest::newRow("region") << "cbRegion"
                                << "region";
        QTest::newRow("brand") << "cbCategory"
                               << "category";
        QTest::newRow("shop") << "cbShop"
                              << "shop";
    }
    void typedChoiceOutlivesACorrection()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        // The column name is put into the text, because a bound value can't name a column. The
        // fallback text tells a missing customer from one whose column is empty.
        const auto stored = [&] {
            QSqlQuery q(QString("SELECT `%1` FROM customer WHERE name = '门窗'").arg(column));
            return q.next() ? q.value(0).toString() : QString("(no customer)");
        };
        CustomerView view;
        DialogAnswer::handleNext<CustomerForm>([&](CustomerForm* form) {
            auto* combo = form->findChild<QComboBox*>(box);
            QVERIFY(combo && combo->lineEdit());
            // commitText inserts at the cursor, so the field is emptied first.
            combo->lineEdit()->clear();
            commitText(combo->lineEdit(), "张三");
            form->pbSave->click();
        });
        view.add("门窗");
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(stored(), QString("张三"));
        // The list may fill only after add() has returned; QTRY_COMPARE keeps the event loop
        // running until it matches or time runs out. The row must be there before it can be made
        // current.
        QTRY_COMPARE(view.listedNames(), QStringList { "门窗" });

        view.setCurrentIndex(view.model()->index(0, 1));
        // The second visit changes only the telephone. A form that dropped a choice missing from
        // its list would empty the column here.
        DialogAnswer::handleNext<CustomerForm>([&](CustomerForm* form) {
            form->leTel->clear();
            QTest::keyClicks(form->leTel, "0579-8888");
            form->pbSave->click();
        });
        view.edit();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(CustomerModel(QString("门窗")).telephone, QString("0579-8888"));
        QCOMPARE(stored(), QString("张三"));
    }

    void resetKeepsTheRow()
    {
        CustomerModel c(-1);
        c.name = "旧名";
        c.region = "华东";
        QVERIFY(c.save());
        CustomerForm form;
        form.load(c.id);
        // Clears the fields and even the choices of the lists, but the form still knows which
        // customer it has loaded. The save therefore renames that row instead of adding a second
        // one, and its region becomes empty.
        form.reset();
        QCOMPARE(form.cbRegion->count(), 0);
        QVERIFY(form.leCode->text().isEmpty());
        form.leName->setText("新名");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(rowCount("customer"), 1);
        QCOMPARE(CustomerModel(c.id).name, QString("新名"));
        QCOMPARE(CustomerModel(c.id).region, QString());
    }

    // The first column picks the branch that prepares the failure in the test; the second is the
    // whole message expected, compared word for word.
    void saveFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate name") << "duplicate"
                                        << "保存失败!改用户已经存在";
        QTest::newRow("deleted elsewhere") << "deleted"
                                           << "保存失败!该客户已被删除";
        // The name used for this case has 200 characters, against the 64 its message allows.
        QTest::newRow("refused by the database") << "too long"
                                                 << "保存失败:“名称”太长，最多64个字，请缩短后再保存。";
        // A restore of the database runs (its lock is held elsewhere): what is saved now would be lost at its swap.
        const QString restoring
            = QStringLiteral("数据库服务器上正在还原数据：备份中的数据将替换现在的全部数据，这时保存的"
                             "内容会在还原完成时丢失，所以没有保存。请等还原结束后再保存。");
        QTest::newRow("new customer while a restore runs") << "restore new" << restoring;
        QTest::newRow("stored customer while a restore runs") << "restore stored" << restoring;
    }
    void saveFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const bool deleted = failure == "deleted";
        // Two customers are stored for every case: this one owns the name the duplicate case runs
        // into, the other is the one loaded, changed or deleted.
        CustomerModel a(-1);
        a.name = "O'Neil";
        QVERIFY(a.save());
        CustomerModel b(-1);
        b.name = "B";
        QVERIFY(b.save());

        CustomerForm form;
        // The restore's lock, as a restore on another workstation holds it.
        QSqlDatabase restore = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("restore"));
        // A guard, because a failed check returns from the test early and the lock must be given
        // up then too.
        const auto closeRestore = qScopeGuard([&restore] {
            // Let go of the lock before the connection closes: the server ends a closed session when it gets to it, and
            // a save of the next case could still find the lock held.
            if (restore.isOpen()) {
                QSqlQuery release(restore);
                release.prepare(QStringLiteral("DO RELEASE_LOCK(?)"));
                release.addBindValue(restoreLockName(QSqlDatabase::database().databaseName()));
                QVERIFY(release.exec());
            }
            restore.close();
            // The variable drops its hold on the connection first, so that none is in use when the
            // name is removed.
            restore = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("restore"));
        });
        if (failure.startsWith("restore")) {
            // The lock belongs to a database session, so it takes a second connection to stand in
            // the way of the form's own. Only the two restore cases open it.
            QVERIFY(restore.open());
            QSqlQuery lock(restore);
            // The wait of 0 seconds makes GET_LOCK answer at once: 1 when the lock is granted, 0
            // when another session has it.
            lock.prepare(QStringLiteral("SELECT GET_LOCK(?, 0)"));
            lock.addBindValue(restoreLockName(QSqlDatabase::database().databaseName()));
            QVERIFY(lock.exec() && lock.next() && lock.value(0).toInt() == 1);
        }
        if (failure == "restore stored") {
            form.load(b.id);
            form.leTel->setText("1");
        } else if (failure == "restore new") {
            form.setName("还原时");
        } else if (deleted) {
            // Loaded first and removed afterwards, as when another user deletes the customer while
            // the form is open.
            form.load(b.id);
            QVERIFY(CustomerModel::remove(b.id));
            form.leTel->setText("1");
        } else if (failure == "duplicate") {
            form.setName("O'Neil");
        } else {
            // longer than the name column holds
            form.setName(QString(200, QChar(0x95e8)));
        }
        DialogAnswer::press("确定");
        form.pbSave->click();
        QCOMPARE(DialogAnswer::lastText(), message);
        QVERIFY(form.result() != QDialog::Accepted);
        // No failure may add a row: both customers remain, or only the first one in the deleted
        // case.
        QCOMPARE(rowCount("customer"), deleted ? 1 : 2);
        // Shows that the "1" typed in the stored restore case was not written. A deleted customer
        // reads as empty too.
        QCOMPARE(CustomerModel(b.id).telephone, QString());
    }

    // Two workstations edit one customer in their forms at once.
    void twoFormsOnOneCustomer()
    {
        CustomerModel c(-1);
        c.name = "共用";
        c.telephone = "111";
        c.address = "旧地址";
        QVERIFY(c.save());

        CustomerForm a, b;
        // Both forms load before either saves, so each starts from the telephone 111 and the old
        // address.
        a.load(c.id);
        b.load(c.id);
        a.leTel->setText("222");
        a.pbSave->click();
        QCOMPARE(a.result(), int(QDialog::Accepted));
        // b changed another field: both changes stay
        b.leAddress->setText("新地址");
        // This form still shows 111, while the table already has 222. Only the field changed in it
        // may be written; saving all of them would put 111 back.
        b.pbSave->click();
        QCOMPARE(b.result(), int(QDialog::Accepted));
        QCOMPARE(CustomerModel(c.id).telephone, QString("222"));
        QCOMPARE(CustomerModel(c.id).address, QString("新地址"));

        // both change the telephone: the later save tells its user the stored value and keeps it
        CustomerForm d, e;
        // Loaded after the saves above, so 222 is the value both forms start from.
        d.load(c.id);
        e.load(c.id);
        d.leTel->setText("333");
        d.pbSave->click();
        e.leTel->setText("444");
        DialogAnswer::press("确定");
        // The table has gone from 222 to 333 since this form was loaded, and its user typed 444.
        // The save is refused instead of overwriting, and the form stays open.
        e.pbSave->click();
        QVERIFY(DialogAnswer::lastText().contains("333"));
        QVERIFY(e.result() != QDialog::Accepted);
        QCOMPARE(CustomerModel(c.id).telephone, QString("333"));
    }

    void pickSalesmanFromList()
    {
        CustomerForm form;
        DialogAnswer::handleNext([](QWidget* modal) {
            // The cast gives null for a dialog of another class, so this also checks which one was
            // opened.
            auto* dlg = qobject_cast<SalesmanDlg*>(modal);
            QVERIFY(dlg);
            // a salesman added in the dialog, then picked
            SalesmanModel s(-1);
            s.name = "新来的";
            QVERIFY(s.save());
            // The salesman was saved past the dialog, whose view has to read the table again. He
            // is then expected in the last row.
            dlg->view->refresh();
            doubleClickRow(dlg->view, dlg->view->model()->rowCount() - 1);
        });
        form.manageSalesman();
        QCOMPARE(form.cbSalesman->currentText(), QString("新来的"));
        // The two from initTestCase and the new one: the choices were read again after the dialog.
        QCOMPARE(form.cbSalesman->count(), 3);

        // closing the dialog changes nothing
        DialogAnswer::handleNext([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        form.manageSalesman();
        QCOMPARE(form.cbSalesman->currentText(), QString("新来的"));
        // init does not empty this table, and another test expects exactly two salesmen.
        QSqlQuery("DELETE FROM salesman WHERE name = '新来的'");
    }

    void pickDeliveryCompany()
    {
        DeliveryCompanyModel d(-1);
        d.name = "顺丰";
        d.telephone = "95338";
        d.fax = "f";
        d.note = "次日";
        QVERIFY(d.save());
        CustomerForm form;
        // The company picked has to replace this text, not be added to it.
        form.leDelivery->setText("typed");
        DialogAnswer::handleNext([](QWidget* modal) {
            auto* dlg = qobject_cast<DeliveryCompanyDlg*>(modal);
            QVERIFY(dlg);
            // Takes the first row for the company saved above. init leaves this table alone, so a
            // test that stored another company earlier could change which one is picked.
            doubleClickRow(dlg->view, 0);
        });
        form.browseDelivery();
        QCOMPARE(form.leDelivery->text(), QString("顺丰"));
    }
};

QTEST_MAIN(TestCustomerForm)
#include "tst_customerform.moc"
