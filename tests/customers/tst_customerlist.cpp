/*
 * Drives the customer list's widgets and the spreadsheet importer against a real test database,
 * then checks the outcome in the widgets, the table and the report texts. Category, region,
 * salesman and shop records are stored once for the run, while the customer table is emptied and
 * the login renewed before each test and data row. List rows can arrive from a background thread,
 * so tests wait for the model before reading names. Modal dialogs block their caller, so their
 * answers are queued before the action that opens them. Import tests judge the returned counters
 * together with the number of stored rows, since a failed import must leave none.
 */
#include "customercategorymodel.h"
#include "customerdlg.h"
#include "customerfilter.h"
#include "customerform.h"
#include "customerimporter.h"
#include "customermodel.h"
#include "customerview.h"
#include "excelhelper.h"
#include "regionmodel.h"
#include "rolemodel.h"
#include "salesmanmodel.h"
#include "shopmodel.h"
#include "sqlfilter.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAction>
#include <QFileDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

// The customer list: keyword search, the filter dock's conditions, deleting, the picker
// dialog with its privileges, and spreadsheet export and import.
class TestCustomerList : public QObject {
    Q_OBJECT

private:
    // Returns the id of the new row, or -1 when saving fails, so callers can test for > 0. The
    // telephone is built from the name ("张三" gets "0571-张三"), which the "telephone" search row and
    // the export tests rely on.
    static int addCustomer(const QString& name, const QString& category = QString(), double discount = 0)
    {
        CustomerModel c(-1);
        c.name = name;
        c.category = category;
        c.discount = discount;
        c.telephone = "0571-" + name;
        return c.save() ? c.id : -1;
    }

    // The names the view lists once its rows came from the list's own thread.
    static QStringList shown(CustomerView& view)
    {
        // Reading the names before this wait could return the rows of the previous condition.
        TestSupport::waitForList(view.model());
        return view.listedNames();
    }
    // Sorts by character code, so expected lists must be written in that order: "100%门窗",
    // "O'Neil", "a\b", "张三", because '1' < 'O' < 'a' < '张'.
    static QStringList names(CustomerView& view)
    {
        QStringList out = shown(view);
        out.sort();
        return out;
    }

private slots:
    // QtTest calls this after each test function and data row, so a dialog answer left unsettled
    // is reported against the test that queued it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    // QtTest runs this once, before the first test. The records made here are shared: init()
    // doesn't restore them, and filterDockCategoryMode counts on exactly two categories and on 华东
    // being the first region, so a test that adds or removes one affects those that follow.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // The quote in the second name has to be doubled in SQL; filterDockCategoryMode checks the
        // resulting condition.
        for (const QString n : { "金牌", "银'牌" }) {
            CustomerCategoryModel c(-1);
            c.name = n;
            QVERIFY(c.save());
        }
        RegionModel r(-1);
        r.name = "华东";
        QVERIFY(r.save());
        SalesmanModel s(-1);
        s.name = "李四";
        QVERIFY(s.save());
        ShopModel shop(-1);
        shop.name = "一店";
        QVERIFY(shop.save());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each data row as well as each plain test. The login is renewed because the
    // current user is one shared object, and the privilege tests change it or leave nobody logged
    // in.
    void init()
    {
        // Constructing a QSqlQuery from a text executes it at once on the default connection, so
        // the temporary is enough.
        QSqlQuery("DELETE FROM customer");
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    }

    // The keywords hold characters with a meaning in SQL or in LIKE, and each must match only
    // itself: a "%" taken as a wildcard would list all four names instead of one.
    void keywordSearch_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << "" << QStringList { "100%门窗", "O'Neil", "a\\b", "张三" };
        QTest::newRow("percent") << "%" << QStringList { "100%门窗" };
        QTest::newRow("quote") << "O'N" << QStringList { "O'Neil" };
        // Both literals are C++ escapes: the keyword is a single backslash and the stored name is
        // a\b.
        QTest::newRow("backslash") << "\\" << QStringList { "a\\b" };
        // No name contains "0571-", so this row passes only if the telephone column is searched
        // too.
        QTest::newRow("telephone") << "0571-张" << QStringList { "张三" };
        QTest::newRow("chinese") << "门窗" << QStringList { "100%门窗" };
    }
    // Runs each keyword through two routes, the view's listing and the names returned directly by
    // searchNames(), which must agree. The final showAll() must drop the condition again, bringing
    // back all four rows.
    void keywordSearch()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        for (const QString n : { "100%门窗", "O'Neil", "a\\b", "张三" })
            QVERIFY(addCustomer(n) > 0);
        CustomerView view;
        view.searchByKeywords(keyword);
        QCOMPARE(names(view), expected);
        QStringList found = view.searchNames(keyword);
        found.sort();
        QCOMPARE(found, expected);
        view.showAll();
        QCOMPARE(shown(view).size(), 4);
    }

    // A keyword found in more rows than the first page holds: scrolling down brings in every one. A
    // keyword starting with a digit makes the search pattern '%1…%' that a statement filled in with
    // arg() would take for a place holder.
    void longSearchScrollsToTheEnd_data()
    {
        // The second value names the one column that will hold the keyword, so a match can't come
        // from another column by accident.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("column");
        QTest::newRow("a digit in names") << "1"
                                          << "name";
        QTest::newRow("a digit and a floor in addresses") << "2楼"
                                                          << "address";
        QTest::newRow("a digit and a letter in codes") << "3A"
                                                       << "code";
        QTest::newRow("a placeholder's shape") << "%1"
                                               << "name";
    }
    void longSearchScrollsToTheEnd()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, column);
        // Has to be larger than the list's first page, which the check after the first search
        // confirms.
        const int matching = 600;
        // names of letters only, so that only the column under test holds the keyword
        const auto nameOf = [](int i) {
            // Writes i as three base-26 letters: 27 gives "abb" and 599 gives "axb". The fixed
            // width makes alphabetical order equal insertion order, so the last matching row is
            // known whichever of the two the list follows.
            return QStringLiteral("客户") + QChar(u'a' + i / 26 / 26 % 26) + QChar(u'a' + i / 26 % 26)
                + QChar(u'a' + i % 26);
        };
        QStringList rows;
        // The 40 extra rows hold "西区", without the keyword, so a search that ignored its condition
        // would end with more rows than expected.
        for (int i = 0; i < matching + 40; ++i) {
            const QString value = i < matching ? QStringLiteral("东%1区").arg(keyword) : QStringLiteral("西区");
            // Both values go into one arg() call, which fills the places in a single pass. With
            // chained calls, a "%1" inside the first value would be taken as a place for the
            // second.
            rows << QStringLiteral("(%1, %2)")
                        .arg(SqlFilter::literal(column == "name" ? nameOf(i) + value : nameOf(i)),
                            SqlFilter::literal(column == "name" ? QStringLiteral("无") : value));
        }
        // When the name itself is tested it already carries the keyword, and a column can't be
        // listed twice in an INSERT, so the second value goes to note.
        const QString other = column == "name" ? QStringLiteral("note") : column;
        // Only the fixed beginning passes through arg(); the rows are appended afterwards, so a
        // "%1" in the data stays as it is.
        QVERIFY(exec(QStringLiteral("INSERT INTO customer (name, `%1`) VALUES ").arg(other) + rows.join(',')));

        CustomerView view;
        view.resize(600, 300);
        view.show();
        // The scroll range depends on the laid-out window, so scrolling starts only after it is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.searchByKeywords(keyword);
        QAbstractItemModel* model = view.model();
        QVERIFY(TestSupport::waitForList(model));
        // Shows that the first page is incomplete; otherwise the scrolling below would prove
        // nothing.
        QVERIFY(model->rowCount() < matching);
        // as a user drags the scroll bar to the bottom again and again, its later pages coming from the list's
        // own thread
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Scrolling only after the pending page has arrived takes the view to the new
                // bottom, which asks for the next page.
                if (TestSupport::waitForList(model))
                    view.scrollToBottom();
                // The second condition ends the wait when the model has no more pages, so missing
                // rows show up as a wrong count below instead of using up the two minutes.
                return model->rowCount() == matching || !model->canFetchMore(QModelIndex());
            },
            120000));
        QCOMPARE(model->rowCount(), matching);
        // Column 1 holds the name. A prefix is compared because in the name rows the keyword text
        // follows it, as in "客户axb东1区".
        QVERIFY(model->index(matching - 1, 1).data().toString().startsWith(nameOf(matching - 1)));
    }

    // Checks the condition the dock emits, without any list attached. Pressing Enter and clicking
    // the button must both emit it once, and an empty keyword must give an empty condition.
    void filterDockKeywordMode()
    {
        CustomerFilter dock;
        QSignalSpy spy(&dock, &CustomerFilter::needFilter);
        dock.leKeywords->setText("");
        emit dock.leKeywords->returnPressed();
        QCOMPARE(spy.count(), 1);
        // takeFirst() also removes the recorded signal, so the next takeFirst() reads the one from
        // the click.
        QCOMPARE(spy.takeFirst().at(0).toString(), QString());

        dock.leKeywords->setText("it's 100%_\\");
        dock.tbFilter->click();
        const QString text = spy.takeFirst().at(0).toString();
        QCOMPARE(text, dock.filterText());
        QVERIFY(text.startsWith("name LIKE '%it''s 100!%!_\\\\%' ESCAPE '!'"));
        for (const char* column : { "code", "address", "linkman", "phone", "fax", "region" })
            QVERIFY2(text.contains(QString(" OR %1 LIKE ").arg(column)), column);
        // The dock's keyword condition leaves telephone out, unlike the view's own keyword search,
        // which finds customers by it.
        QVERIFY(!text.contains("telephone"));
    }

    // Follows a choice in the dock through to the rows in the list. Each combo box change must
    // give one condition and one refreshed listing, and the field that isn't chosen must be
    // disabled.
    void filterDockCategoryMode()
    {
        addCustomer("甲", "金牌");
        addCustomer("乙", "银'牌");
        addCustomer("丙", "");
        CustomerView view;
        view.showAdvancedFilter();
        CustomerFilter* dock = view.filterPanel;
        QVERIFY(dock);
        QVERIFY(dock->cbMore->isChecked());
        QVERIFY(!dock->leKeywords->isEnabled());
        QVERIFY(dock->isFloating());
        // These are the two categories stored by initTestCase().
        QCOMPARE(dock->cbCategory->count(), 2);
        QSignalSpy done(&view, &CustomerView::filterDone);

        // A combo box signals only a real change of index, so the test moves to 1 first and then
        // back to 0.
        dock->cbCategory->setCurrentIndex(1);
        // The column is in backticks and the quote in 银'牌 is doubled; without that the statement
        // would end inside the name.
        QCOMPARE(dock->filterText(), QString("`category` = '银''牌'"));
        QCOMPARE(shown(view), QStringList { "乙" });
        QCOMPARE(done.count(), 1);
        dock->cbCategory->setCurrentIndex(0);
        QCOMPARE(dock->filterText(), QString("`category` = '金牌'"));
        QCOMPARE(shown(view), QStringList { "甲" });

        // choosing another field refills its list and filters on its first name
        dock->rbRegion->click();
        QVERIFY(dock->cbRegion->isEnabled());
        QVERIFY(!dock->cbCategory->isEnabled());
        QCOMPARE(dock->filterText(), QString("`region` = '华东'"));
        // None of the three customers has a region, so the condition on 华东 matches nothing.
        QVERIFY(shown(view).isEmpty());

        view.showAll();
        QCOMPARE(shown(view).size(), 3);
    }

    // The dock must disappear with the dialog and stay hidden when the dialog is shown again,
    // until it is asked for. Comparing the pointer then proves that the existing dock was reused,
    // with its mode kept, and not a new one made.
    void filterDockHidesWithItsList()
    {
        CustomerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.tbAdvanceFilter->click();
        CustomerFilter* dock = dlg.view->filterPanel;
        QVERIFY(dock);
        QVERIFY(dock->isVisible());
        QVERIFY(dock->gbCategory->isVisible());
        dlg.hide();
        QVERIFY(!dock->isVisible());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(!dock->isVisible());
        // the same dock comes back as it was left
        dlg.view->showFilterPanel();
        QCOMPARE(dlg.view->filterPanel, dock);
        QVERIFY(dock->isVisible());
        QVERIFY(dock->cbMore->isChecked());
    }

    // Walks through three cases in order: nothing selected, deletion declined, deletion confirmed.
    // Each answer is queued before del(), which returns only after its dialog is closed.
    void deleteSelected()
    {
        const int a = addCustomer("甲");
        addCustomer("乙");
        addCustomer("丙");
        CustomerView view;
        DialogAnswer::press("确定");
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择一个客户"));
        // Selects the first and third rows but not the one between them, so deleting a range from
        // first to last would wrongly take 乙 as well.
        view.selectRow(0);
        view.selectionModel()->select(
            view.model()->index(2, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Declining must leave both the rows and the selection alone: the next del() works on the
        // same two rows without selecting them again.
        DialogAnswer::press("否(N)");
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QString("您确定要删除这2个客户吗?"));
        QCOMPARE(rowCount("customer"), 3);
        DialogAnswer::press("是(Y)");
        view.del();
        QCOMPARE(rowCount("customer"), 1);
        QCOMPARE(shown(view), QStringList { "乙" });
        // Loading an id that no longer exists gives a record with an empty name.
        QCOMPARE(CustomerModel(a).name, QString());
    }

    void refreshKeepsScrollPosition()
    {
        // One transaction around the 300 inserts saves a commit for each row.
        QSqlDatabase::database().transaction();
        for (int i = 0; i < 300; ++i)
            QVERIFY(addCustomer(QString("客户%1").arg(i, 3, 10, QChar('0'))) > 0);
        QSqlDatabase::database().commit();
        CustomerView view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.verticalScrollBar()->setValue(150);
        // Half of the maximum is a position that a reset to either end would change. The check on
        // h below makes sure the view is narrow enough to scroll sideways at all; otherwise 0
        // would be compared with 0.
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
        const int h = view.horizontalScrollBar()->value();
        QVERIFY(h > 0);
        view.refresh();
        // Read directly after refresh() with no wait, so the position must be back by the time the
        // call returns.
        QCOMPARE(view.verticalScrollBar()->value(), 150);
        QCOMPARE(view.horizontalScrollBar()->value(), h);

        // deleting rows above the view keeps the place too
        view.selectionModel()->select(
            view.model()->index(0, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        DialogAnswer::press("是(Y)");
        view.del();
        QCOMPARE(rowCount("customer"), 299);
        // What is kept is the scroll bar's value, even though the list is now one row shorter.
        QCOMPARE(view.verticalScrollBar()->value(), 150);
    }

    // Checks what the picker hands to its caller. With no current row the name is empty and the
    // discount 0. In select mode a double-click must emit the name and accept the dialog.
    void pickerPicksCurrentRow()
    {
        addCustomer("甲", QString(), 0.85);
        addCustomer("乙", QString(), 5);
        CustomerDlg dlg;
        QCOMPARE(dlg.getCurrentName(), QString());
        QCOMPARE(dlg.getCurrentDiscount(), 0.0);
        dlg.setSelectMode();
        QSignalSpy picked(&dlg, &CustomerDlg::selected);
        // Column 3 is not the name column, so the emitted name must come from the clicked row and
        // not from the clicked cell.
        const QModelIndex second = dlg.view->model()->index(1, 3);
        dlg.view->selectRow(0);
        // Moves the current row away from the row selected just before, so the result has to
        // follow the current index: 乙 and not 甲.
        dlg.view->setCurrentIndex(second);
        emit dlg.view->doubleClicked(second);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), QString("乙"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.getCurrentDiscount(), 5.0);

        dlg.view->setCurrentIndex(dlg.view->model()->index(0, 1));
        // Compares six significant digits as text, so a tiny difference in the binary value of
        // 0.85 doesn't matter.
        QCOMPARE(QString::number(dlg.getCurrentDiscount(), 'g', 6), QString("0.85"));
        // 确定 picks the current row as a double-click does.
        dlg.tbOk->click();
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.at(1).at(0).toString(), QString("甲"));
    }

    // QTRY_COMPARE evaluates the listing again until it matches or times out, which covers both
    // the typing pause and the background query. Showing all must also empty the keyword box, or
    // the box and the list would disagree.
    void pickerKeywordsAndShowAll()
    {
        addCustomer("张三");
        addCustomer("李四");
        CustomerDlg dlg;
        dlg.setKeywords("张");
        // the search runs once typing pauses
        QTRY_COMPARE(shown(*dlg.view), QStringList { "张三" });
        dlg.tbShowAll->click();
        QVERIFY(dlg.leKeywords->text().isEmpty());
        QTRY_COMPARE(shown(*dlg.view).size(), 2);
    }

    // A word typed into the keyword box is searched once the typing pauses, on the list's own thread: nothing on
    // the window's connection; a condition from the filter dock too.
    void oneStatementPerChange()
    {
        addCustomer("张三");
        addCustomer("张三丰");
        addCustomer("李四");
        CustomerDlg dlg;
        // Com_select counts the SELECT statements of this session only, and reading it with SHOW
        // doesn't add to it. An unchanged value therefore means that the window's connection ran
        // no query for the list.
        auto selects = [] {
            QSqlQuery q("SHOW SESSION STATUS LIKE 'Com_select'");
            return q.next() ? q.value(1).toInt() : -1;
        };
        // Taken after the dialog is built, so queries made while opening it are not counted.
        const int before = selects();
        // The three insertions follow each other without returning to the event loop, so no pause
        // is seen between them. Only the full word leaves a single name; "张三" would match two
        // customers.
        dlg.leKeywords->insert("张");
        dlg.leKeywords->insert("三");
        dlg.leKeywords->insert("丰");
        QTRY_COMPARE(shown(*dlg.view), QStringList { "张三丰" });
        QCOMPARE(selects() - before, 0);
        dlg.view->doFilter("`name` = '李四'");
        QCOMPARE(shown(*dlg.view), QStringList { "李四" });
        QCOMPARE(selects() - before, 0);
    }

    // The names are the exact privilege texts. The middle row grants one of them, which shows that
    // a single privilege doesn't enable unrelated controls.
    void pickerPrivileges_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::newRow("none") << QStringList {};
        QTest::newRow("search only") << QStringList { "客户->搜索" };
        QTest::newRow("all") << QStringList { "客户->添加", "客户->删除", "客户->编辑", "客户->高级筛选", "客户->搜索",
            "客户->导入", "客户->导出" };
    }
    // Compares each control's state with the presence of its privilege in the granted list. Some
    // privileges govern two controls: 客户->高级筛选 the button and the menu action, 客户->搜索 the keyword
    // box and the show-all button.
    void pickerPrivileges()
    {
        QFETCH(QStringList, granted);
        // an account of its own whose role holds exactly the granted names
        UserModel* user = UserModel::currentUser();
        user->loginWithoutAccount("granted");
        user->privileges = granted;
        // The "none" row still holds one privilege that has nothing to do with customers, so the
        // controls must be off because the names don't match and not because the list is empty.
        if (granted.isEmpty())
            user->privileges = QStringList { "无关权限" };
        // Built after the privileges are set, so that the dialog starts out with them.
        CustomerDlg dlg;
        QCOMPARE(dlg.tbAdd->isEnabled(), granted.contains("客户->添加"));
        QCOMPARE(dlg.tbDel->isEnabled(), granted.contains("客户->删除"));
        QCOMPARE(dlg.tbEdit->isEnabled(), granted.contains("客户->编辑"));
        QCOMPARE(dlg.tbAdvanceFilter->isEnabled(), granted.contains("客户->高级筛选"));
        QCOMPARE(dlg.view->actFilter->isEnabled(), granted.contains("客户->高级筛选"));
        QCOMPARE(dlg.leKeywords->isEnabled(), granted.contains("客户->搜索"));
        QCOMPARE(dlg.tbShowAll->isEnabled(), granted.contains("客户->搜索"));
        QCOMPARE(dlg.view->actImport->isEnabled(), granted.contains("客户->导入"));
        QCOMPARE(dlg.view->actExport->isEnabled(), granted.contains("客户->导出"));

        // browsing: a double-click edits only with the edit privilege
        addCustomer("甲");
        // The customer was added after the dialog had been opened, so the list has to be read
        // again before its row can be used.
        dlg.view->refresh();
        const QModelIndex row = dlg.view->model()->index(0, 1);
        dlg.view->setCurrentIndex(row);
        // the form opens from the double-click itself; any other dialog fails the script
        DialogScript dialogs;
        // A step is queued only when the form is expected. Without the privilege, an opened form
        // would count as unexpected and fail the check below.
        if (granted.contains("客户->编辑"))
            dialogs.then<QDialog>([](QDialog* form) { form->reject(); }, "CustomerForm");
        emit dlg.view->doubleClicked(row);
        QVERIFY(dialogs.finish());
        QCOMPARE(dialogs.unexpected(), 0);
    }

    // Takes the privileges from the database instead of setting them by hand: a role is saved, an
    // account refers to it by the role's name, and loading the account must bring in what the role
    // grants.
    void pickerFollowsTheAccountsRole()
    {
        RoleModel role(-1);
        role.role = "录入员";
        role.setPrivileges({ "客户->搜索", "客户->编辑", "客户->导出" });
        QVERIFY(role.save());
        UserModel clerk(-1);
        clerk.username = "clerk";
        clerk.role = role.role;
        clerk.setPlainPassword("secret");
        QVERIFY(clerk.save());

        UserModel::currentUser()->loadByName("clerk");
        {
            // Each account gets a dialog of its own, made after that login, and the inner scope
            // destroys it before the current user changes.
            CustomerDlg dlg;
            QVERIFY(dlg.leKeywords->isEnabled() && dlg.tbShowAll->isEnabled());
            QVERIFY(dlg.tbEdit->isEnabled());
            QVERIFY(dlg.view->actExport->isEnabled());
            QVERIFY(!dlg.tbAdd->isEnabled() && !dlg.tbDel->isEnabled());
            QVERIFY(!dlg.tbAdvanceFilter->isEnabled() && !dlg.view->actFilter->isEnabled());
            QVERIFY(!dlg.view->actImport->isEnabled());
        }
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        {
            CustomerDlg dlg;
            QVERIFY(dlg.tbAdd->isEnabled() && dlg.tbDel->isEnabled() && dlg.view->actImport->isEnabled());
        }
        UserModel::currentUser()->clearAccount();
    }

    // With no account at all the controls must be disabled, as for an account without customer
    // privileges.
    void nobodyLoggedInRefusesAll()
    {
        UserModel::currentUser()->clearAccount();
        CustomerDlg dlg;
        QVERIFY(!dlg.tbAdd->isEnabled());
        QVERIFY(!dlg.leKeywords->isEnabled());
    }

    // Round trip through a file in which one name is still taken and the other has been freed, so
    // that a single import covers both outcomes.
    void exportThenImport()
    {
        addCustomer("O'Neil 门窗", "金牌", 0.85);
        addCustomer("100% 张三");
        QTemporaryDir dir;
        const QString file = dir.filePath("customers.xls");
        {
            CustomerView view;
            QVERIFY(ExcelHelper::exportView(&view, file, true));
        }
        // the same names again are refused; new names go in with every column
        QSqlQuery("UPDATE customer SET name = CONCAT(name, '-old') WHERE name = '100% 张三'");
        // The rename turned "100% 张三" into "100% 张三-old", so that name can be stored again while
        // "O'Neil 门窗" is a duplicate. Two existing rows plus one stored make the three counted
        // below.
        const CustomerImporter::Result result = CustomerImporter::importFile(file);
        QVERIFY(result.ok);
        QCOMPARE(result.stored, 1);
        QCOMPARE(result.duplicates, QStringList { "O'Neil 门窗" });
        QCOMPARE(rowCount("customer"), 3);
        const CustomerModel imported(QString("100% 张三"));
        QVERIFY(imported.id > 0);
        QCOMPARE(imported.telephone, QString("0571-100% 张三"));
        QVERIFY(CustomerImporter::report(result).contains("O'Neil 门窗"));
        QVERIFY(CustomerImporter::report(result).startsWith("导入客户数据成功"));
    }

    // What goes out comes back as it was: every digit of a number, and empty cells empty.
    void importKeepsValuesExactly()
    {
        QVERIFY(exec("DELETE FROM customer"));
        // Covers the values that are easily changed on the way: many digits on both sides of the
        // point, NULL next to a single blank, and text with blanks at both ends.
        QVERIFY(exec("INSERT INTO customer (name, discount, note, telephone) VALUES ('大折扣', 123456789.12345679, "
                     "NULL, ' '), ('小折扣', 0.123456789, '备注', '  0571 '), ('没折扣', NULL, NULL, NULL)"));
        QTemporaryDir dir;
        const QString file = dir.filePath("exact.xls");
        {
            CustomerView view;
            QVERIFY(ExcelHelper::exportView(&view, file, true));
        }
        QVERIFY(exec("DELETE FROM customer"));
        const CustomerImporter::Result result = CustomerImporter::importFile(file);
        QVERIFY(result.ok);
        QCOMPARE(result.stored, 3);
        QSqlQuery q("SELECT name, discount, note, telephone FROM customer ORDER BY name");
        QMap<QString, QVariantList> rows;
        // Keyed by name; each list holds the discount at 0, the note at 1 and the telephone at 2.
        while (q.next())
            rows.insert(q.value(0).toString(), { q.value(1), q.value(2), q.value(3) });
        QCOMPARE(rows.value("大折扣").at(0).toDouble(), 123456789.12345679);
        QCOMPARE(rows.value("小折扣").at(0).toDouble(), 0.123456789);
        // A missing discount has to come back as NULL and must not turn into 0.
        QVERIFY(rows.value("没折扣").at(0).isNull());
        QVERIFY(rows.value("大折扣").at(1).isNull());
        QCOMPARE(rows.value("小折扣").at(1).toString(), QString("备注"));
        QVERIFY(rows.value("没折扣").at(2).isNull());
        // A blank is a value of its own, and the blanks around a text are part of it.
        QCOMPARE(rows.value("大折扣").at(2), QVariant(QString(" ")));
        QCOMPARE(rows.value("小折扣").at(2), QVariant(QString("  0571 ")));

        // The form shows the discount in full, so saving it unchanged keeps it.
        const int id = CustomerModel(QString("小折扣")).id;
        // load() followed by save() writes back what the form's fields hold, so a discount
        // shortened for display would be lost in the table.
        CustomerForm form;
        form.load(id);
        form.save();
        QCOMPARE(CustomerModel(id).discount, 0.123456789);
    }

    // Export and import through the list's menu run on a thread of their own: the whole list
    // (more rows than one page) goes out with its captions, and comes back in.
    void exportAndImportThroughTheList()
    {
        // seq_1_to_700 is a table MariaDB's sequence engine supplies on the fly. The telephone
        // becomes text with a leading zero, for instance "013800000700" for 700, which would be
        // lost if the cell were treated as a number.
        QVERIFY(exec("INSERT INTO customer (name, code, telephone, discount) "
                     "SELECT CONCAT('客户', seq), CONCAT('K', seq), CONCAT('0', 13800000000 + seq), 0.5 "
                     "FROM seq_1_to_700"));
        QTemporaryDir dir;
        const QString file = dir.filePath("全部客户.xls");
        CustomerView view;
        {
            DialogScript dialogs;
            // Steps run in the order they are queued: first the file dialog, then the closing
            // message.
            dialogs.then<QFileDialog>([&](QFileDialog* d) {
                QCOMPARE(d->windowTitle(), QString("导出客户名单"));
                d->selectFile(file);
                // QFileDialog redeclares accept() as protected, so it is called through QDialog,
                // where it is public; being virtual, it still runs the file dialog's version.
                static_cast<QDialog*>(d)->accept();
            });
            dialogs.pressDefault();
            view.actExport->trigger();
            QVERIFY(dialogs.finish());
            QCOMPARE(dialogs.lastText(), QString("导出客户数据成功"));
        }
        QList<QStringList> rows;
        QVERIFY(ExcelHelper::readRows(file, false, [&](const QStringList& cells) {
            rows << cells;
            return true;
        }));
        // One caption row and 700 customers.
        QCOMPARE(rows.size(), 701);
        QCOMPARE(rows.at(0).mid(0, 3), (QStringList { "名称", "助记码(如拼音)", "电话" }));
        QCOMPARE(rows.at(700).mid(0, 4), (QStringList { "客户700", "K700", "013800000700", "" }));

        // The ids come from one INSERT and run on without gaps, so half of the 700 rows go. The
        // import then stores those 350 again and meets the other 350 as existing names.
        QVERIFY(exec("DELETE FROM customer WHERE id % 2 = 0"));
        {
            DialogScript dialogs;
            dialogs.then<QFileDialog>([&](QFileDialog* d) {
                // spreadsheet programs save this format as ".xml" as well
                QVERIFY2(d->nameFilters().join(';').contains("*.xml"), qPrintable(d->nameFilters().join(';')));
                d->selectFile(file);
                static_cast<QDialog*>(d)->accept();
            });
            dialogs.then([](QWidget* w) { w->close(); });
            view.actImport->trigger();
            QVERIFY(dialogs.finish());
            QVERIFY2(dialogs.lastText().contains("导入客户数据成功,共导入350个客户"), qPrintable(dialogs.lastText()));
        }
        QCOMPARE(rowCount("customer"), 700);
        const CustomerModel back(QString("客户700"));
        QCOMPARE(back.telephone, QString("013800000700"));
        QCOMPARE(shown(view).size(), 700);
    }

    // Covers a refusal that comes from the database and not from reading the file. The report must
    // still name the place in the sheet: the caption is row 1 and 新客户 row 2, so the long name is
    // row 3, column 1.
    void refusedRowWritesNothing()
    {
        // the second row's name does not fit the column: the database refuses it, and the
        // first row, already offered, goes too
        QTemporaryDir dir;
        const QString file = dir.filePath("customers.xls");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                        "<Worksheet><Table><Row><Cell><Data>名称</Data></Cell></Row>"
                        "<Row><Cell><Data>新客户</Data></Cell></Row>"
                        "<Row><Cell><Data>%1</Data></Cell></Row></Table></Worksheet></Workbook>")
                    .arg(QString(200, QChar(0x95e8)))
                    .toUtf8());
        f.close();
        const CustomerImporter::Result result = CustomerImporter::importFile(file);
        QVERIFY(!result.ok);
        QCOMPARE(rowCount("customer"), 0);
        const QString report = CustomerImporter::report(result);
        QVERIFY2(report.startsWith("导入客户数据失败\n") && report.contains("第3行第1列(名称)的“")
                && report.contains("不能存入数据库:太长，最多"),
            qPrintable(report));
    }

    // The file is read on a thread of its own while earlier batches are stored: a fault found
    // after several batches went to the server still stores nothing.
    void lateFaultWritesNothing_data()
    {
        // Each value is the end of a sheet that already holds 1200 good rows, so the fault appears
        // only after these have been read.
        QTest::addColumn<QString>("last");
        QTest::newRow("row refused after two batches") << QString("<Row><Cell><Data>%1</Data></Cell></Row>"
                                                                  "</Table></Worksheet></Workbook>")
                                                              .arg(QString(200, QChar(0x95e8)));
        // The text stops inside a cell, so the XML is never closed and reading it fails.
        QTest::newRow("file broken after two batches") << QString("<Row><Cell><Data>坏");
        // 18 cells, one more than the 17 columns of the list.
        QTest::newRow("too many cells after two batches")
            << QString("<Row>%1</Row></Table></Worksheet></Workbook>")
                   .arg(QString("<Cell><Data>x</Data></Cell>").repeated(18));
    }
    void lateFaultWritesNothing()
    {
        QFETCH(QString, last);
        QTemporaryDir dir;
        const QString file = dir.filePath("late.xls");
        QString text = "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                       "<Worksheet><Table><Row><Cell><Data>名称</Data></Cell></Row>";
        // The number makes each name different, so no row drops out as a duplicate before the
        // fault is reached.
        for (int i = 0; i < 1200; ++i)
            text += QString("<Row><Cell><Data>批量客户%1</Data></Cell></Row>").arg(i);
        text += last;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        const CustomerImporter::Result result = CustomerImporter::importFile(file);
        QVERIFY(!result.ok);
        QCOMPARE(rowCount("customer"), 0);
    }

    // Exports with a condition and chosen columns, without creating a view.
    void exportKeepsTheFilter()
    {
        addCustomer("杭州门窗");
        addCustomer("宁波门窗");
        addCustomer("杭州五金");
        QTemporaryDir dir;
        const QString file = dir.filePath("filtered.xls");
        QSqlDatabase db = QSqlDatabase::database();
        // Columns and captions are matched by position: model column 1 is the name and 3 the
        // telephone, so the two lists must have the same length and order.
        QVERIFY(CustomerView::exportCustomers(
            db, SqlFilter::contains({ "`name`" }, "杭州"), { 1, 3 }, { "名称", "电话" }, file));
        QList<QStringList> rows;
        QVERIFY(ExcelHelper::readRows(file, false, [&](const QStringList& cells) {
            rows << cells;
            return true;
        }));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), (QStringList { "名称", "电话" }));
        QCOMPARE(rows.at(1).at(0), QString("杭州门窗"));
        QCOMPARE(rows.at(2).at(0), QString("杭州五金"));
    }

    // Spreadsheet programs leave empty cells out and give the next cell its column, and rows their
    // number, with ss:Index; a sheet LibreOffice saved as XML Spreadsheet 2003 puts every value in
    // its field.
    void importPlacesCellsAtTheirColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("fields"); // name, code, telephone, fax, address, ... note
        // A null QString equals an empty one, so these fields match a NULL as well as an empty
        // text in the table.
        const QString blank;
        QTest::newRow("fax left out") << "杭州门窗"
                                      << QStringList { "杭州门窗", "HZMC", "0571-88001234", blank,
                                             "杭州市西湖区文三路1号", "王五", "浙江", blank, blank, "顺丰", "李四",
                                             "13800000001", blank, blank, blank, "0.9", "老客户" };
        QTest::newRow("row after blank rows")
            << "宁波五金"
            << QStringList { "宁波五金", blank, "0574-1234", blank, blank, blank, "浙江", blank, blank, blank, blank,
                   "13900000002", blank, blank, blank, blank, blank };
        QTest::newRow("last cells left out")
            << "温州建材"
            << QStringList { "温州建材", "WZ", blank, "0577-5555", "温州市", blank, blank, blank, blank, blank, blank,
                   blank, "a@b.cn", blank, blank, blank, blank };
    }
    // Every data row imports the whole sheet into an empty table and then examines one customer,
    // so the counters at the end are the same for each.
    void importPlacesCellsAtTheirColumns()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, fields);
        // QUARN_SOURCE_DIR must be defined by the build as a string literal, because it is joined
        // to the path beside it at compile time.
        const CustomerImporter::Result result = CustomerImporter::importFile(
            QStringLiteral(QUARN_SOURCE_DIR "/tests/customers/libreoffice_empty_cells_left_out.xls"));
        QVERIFY2(result.ok, qPrintable(result.error));
        QSqlQuery q;
        // The columns are read by position, so their order has to match both the expected fields
        // and the captions used in the messages.
        QVERIFY(q.prepare("SELECT name, code, telephone, fax, address, salesman, region, category, shop, delivery, "
                          "linkman, phone, email, qq, website, discount, note FROM customer WHERE name = ?"));
        q.addBindValue(name);
        QVERIFY(q.exec() && q.next());
        const QStringList captions { "名称", "助记码", "电话", "传真", "地址", "销售员", "区域", "品牌", "门店",
            "物流注明", "联系人", "手机", "Email", "QQ", "网址", "折扣", "备注" };
        for (int c = 0; c < fields.size(); ++c) {
            const QString stored = q.isNull(c) ? QString() : q.value(c).toString();
            QVERIFY2(stored == fields.at(c),
                qPrintable(QString("%1: %2 instead of %3").arg(captions.at(c), stored, fields.at(c))));
        }
        // Rows without a name and rows without any value are counted apart from the stored ones
        // and don't make the import fail.
        QCOMPARE(result.stored, 3);
        // the row with a note but no name; the blank row is no customer at all
        QCOMPARE(result.emptyNames, 1);
        QCOMPARE(result.emptyRows, 1);
    }

    // Rows without any value (a spreadsheet program writes one for a row it once formatted) are
    // skipped and said to be empty, not counted as rows without a name; a cell formatted in parts
    // is read as its text.
    void importSkipsEmptyRowsAndReadsFormattedCells()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("客户.xml");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // After the captions come 甲, 乙, two rows without values, and 丙. One empty row has its only
        // cell at column 22, beyond the list's 17 columns, and is still accepted because the cell
        // holds nothing. Index 5 is the address column, where the formatted texts must arrive.
        f.write("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                "xmlns:html=\"http://www.w3.org/TR/REC-html40\"><ss:Worksheet ss:Name=\"客户\"><Table>"
                "<Row><Cell><Data ss:Type=\"String\">名称</Data></Cell></Row>"
                "<Row><Cell><Data ss:Type=\"String\">甲</Data></Cell></Row>"
                "<Row><Cell><Data ss:Type=\"String\">乙</Data></Cell><Cell ss:Index=\"5\"><ss:Data "
                "ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">普通<B>加粗</B>地址</ss:Data></Cell>"
                "</Row><Row><Cell ss:Index=\"22\"/></Row><Row><Cell ss:Index=\"3\"/><Cell/></Row>"
                "<Row><Cell><Data ss:Type=\"String\">丙</Data></Cell><Cell ss:Index=\"5\"><Data "
                "ss:Type=\"String\"><html:Font html:Color=\"#000000\">丙</html:Font><html:B>地址</html:B>"
                "</Data></Cell></Row></Table></ss:Worksheet></Workbook>");
        f.close();
        const CustomerImporter::Result result = CustomerImporter::importFile(file);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.stored, 3);
        QCOMPARE(result.emptyNames, 0);
        QCOMPARE(result.emptyRows, 2);
        // The pieces are joined in reading order without separators: 普通, 加粗 and 地址 give "普通加粗地址".
        QCOMPARE(CustomerModel(QString("乙")).address, QString("普通加粗地址"));
        QCOMPARE(CustomerModel(QString("丙")).address, QString("丙地址"));
        const QString report = CustomerImporter::report(result);
        QVERIFY2(report.contains("2行是空行,未导入") && !report.contains("没有名称"), qPrintable(report));
    }

    // Cells that can't be placed in the list's columns: the file is refused, naming the row and
    // column, and nothing is stored.
    void unplaceableCellsRefused_data()
    {
        // The expected text names the sheet, the row and the column, so the user can find the
        // cell; only the last part differs with the cause.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("value beyond the last column") << "libreoffice_value_beyond_last_column.xls"
                                                      << "文件中工作表“wide”第2行第19列有内容，表格只有17列";
        QTest::newRow("cell merged across columns") << "libreoffice_merged_cells.xls"
                                                    << "文件中工作表“客户”第2行第3列是跨列合并的单元格";
    }
    // A single cell that can't be placed refuses the whole file, so the table must remain empty as
    // init() left it.
    void unplaceableCellsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        const CustomerImporter::Result result
            = CustomerImporter::importFile(QStringLiteral(QUARN_SOURCE_DIR "/tests/customers/") + file);
        QVERIFY(!result.ok);
        QCOMPARE(rowCount("customer"), 0);
        const QString report = CustomerImporter::report(result);
        QVERIFY2(report.startsWith("导入客户数据失败\n") && report.contains(why), qPrintable(report));
    }

    // A file that can't be imported stores nothing, and the message says why.
    void badFileWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        // A file of another kind: the message says what to save the sheet as.
        const QString saveAs = QStringLiteral("另存为“Excel 2003 XML”格式");
        QTest::newRow("not a workbook") << QByteArray("<?xml version=\"1.0\"?><Other/>") << saveAs;
        // Read here because the data rows carry the content itself; the test writes it to a file
        // of its own.
        QFile ordinary(QStringLiteral(QUARN_SOURCE_DIR "/tests/customers/biff8_ordinary_xls.xls"));
        QVERIFY(ordinary.open(QIODevice::ReadOnly));
        QTest::newRow("ordinary xls (BIFF8)") << ordinary.readAll() << saveAs;
        // An empty reason is contained in any text, so for this row and "missing" only the general
        // form of the report is checked.
        QTest::newRow("broken after a row")
            << QByteArray("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                          "<Worksheet><Table><Row><Cell><Data>名称</Data></Cell></Row>"
                          "<Row><Cell><Data>新客户</Data></Cell></Row><Row><Cell><Data>坏")
            << "";
        // Empty content tells the test not to create the file at all.
        QTest::newRow("missing") << QByteArray() << "";
        // A list exported with its id column showing: one cell more than the list's columns.
        QByteArray wide = "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                          "<Worksheet><Table><Row><Cell><Data>名称</Data></Cell></Row><Row>";
        // Numbers the cells 1 to 18. The last is one beyond the 17 columns and is the cell the
        // message names; as this worksheet has no name, the message gives its position, 第1个.
        for (int i = 0; i < 18; ++i)
            wide += "<Cell><Data>" + QByteArray::number(i + 1) + "</Data></Cell>";
        wide += "</Row></Table></Worksheet></Workbook>";
        QTest::newRow("a column too many") << wide << "文件中第1个工作表第2行第18列有内容，表格只有17列";
    }
    void badFileWritesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString file = dir.filePath("bad.xls");
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const CustomerImporter::Result result = CustomerImporter::importFile(file);
        QVERIFY(!result.ok);
        QCOMPARE(rowCount("customer"), 0);
        const QString report = CustomerImporter::report(result);
        // The fixed beginning is 9 characters long with its line break, so a size above 10 means
        // that a reason follows it.
        QVERIFY2(report.startsWith("导入客户数据失败\n") && report.size() > 10, qPrintable(report));
        QVERIFY2(report.contains(why), qPrintable(report));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include has to stay
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCustomerList)
#include "tst_customerlist.moc"
