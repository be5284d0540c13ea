#include "printtest.h"
#include "programdir.h"
#include "reportadddlg.h"
#include "reportdesigner.h"
#include "reportmodel.h"
#include "reportselectpanel.h"
#include "reportstore.h"
#include "reportview.h"
#include "reportwindow.h"
#include "usermodel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

using namespace PrintTest;

namespace {
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The shared templates and the local files, as one text to compare before and after a command.
QString templatesState(const QString& reports)
{
    QString state;
    QSqlQuery q("SELECT `report_name`, `tpl_content` FROM `report` ORDER BY `id`");
    while (q.next())
        state += q.value(0).toString() + '=' + q.value(1).toString() + '\n';
    for (const QString& name : QDir(reports).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        state += name + ':' + readAll(reports + '/' + name) + '\n';
    return state;
}

void makeAccount(const QString& name, const QStringList& privileges)
{
    QVERIFY(TestSupport::exec(QString("DELETE FROM `user` WHERE `username` = '%1'").arg(name)));
    QVERIFY(TestSupport::exec(QString("DELETE FROM `role` WHERE `role` = '%1'").arg(name)));
    const int role = insert("INSERT INTO `role` (`role`, `note`) VALUES (?, '')", { name }).toInt();
    for (const QString& p : privileges)
        insert("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)", { role, p });
    insert("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, '', 0, ?)", { name, name });
}

// Waits until the window's run has ended (it goes on off the window's thread).
void waitForRun(ReportWindow& window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window.engine().isRunning(), 240000);
}

// Clicks a template row as the user does: the render follows the pick, and is waited for.
void pick(ReportWindow& window, const QString& name)
{
    ReportView* list = window.selectPanel()->list;
    QVERIFY(list->selectReport(name));
    list->doSelected();
    waitForRun(window);
}

// A template kept in the table for one test.
int addTemplate(const QString& name, const QString& content)
{
    ReportModel report;
    report.report_name = name;
    report.tpl_content = content;
    return report.save() ? report.id : -1;
}
}

class TestReportWindow : public QObject {
    Q_OBJECT
    QTemporaryDir out;
    QString reports;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        reports = ReportStore::reportsDir();
        QSqlDatabase quarn = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn");
        QVERIFY(quarn.open());
        makeAccount("printer", { "工具栏->浏览订单", "管理->仓库", "工具栏->型材销售", "管理->统计", "文件->打印" });
        makeAccount("keeper", { "报表->管理模板" });
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearAll();
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void parametersAndRender()
    {
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲", 88);
        addLine(a, "门<b>");
        ReportWindow window("quarn");
        QVERIFY(window.windowTitle().contains("预览"));
        QVERIFY(window.findChild<QPushButton*>("faxMessageBox"));
        // Nothing picked yet: nothing happens.
        window.renderReport();
        QVERIFY(!window.engine().output());
        QVERIFY(window.currentReportFile().isEmpty());

        window.addParameter("ids", QList<int> { 1, 2, 3 });
        QCOMPARE(window.currentParameters().value("ids"), QString("1,2,3"));
        window.addParameter("ids", QList<int> { 7 });
        QCOMPARE(window.currentParameters().value("ids"), QString("7"));
        window.addParameter("ids", QList<int> {});
        QCOMPARE(window.currentParameters().value("ids"), QString(""));
        window.addParameter("ids", QList<int> { a });
        window.addParameter("KeHu", "甲");
        QStandardItemModel costs;
        window.addItemModel(&costs, "fujiafeiyong");
        pick(window, "std");
        QCOMPARE(window.currentReportFile(), reports + "/std.xml");
        QVERIFY(window.engine().output());
        QVERIFY(window.preview->output());
        const QString text = window.engine().output()->plainText();
        QVERIFY(text.contains("门<b>"));
        QVERIFY(text.contains("88.00"));

        // A later render from the caller runs the same template with the new parameters.
        window.clearParameters();
        window.renderReport();
        waitForRun(window);
        QVERIFY(window.engine().parameters().isEmpty());
        QVERIFY(!window.engine().output()->plainText().contains("门<b>"));

        QSignalSpy hided(&window, &ReportWizard::hided);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.hide();
        QCOMPARE(hided.count(), 1);
    }

    // A window offers the templates its caller's item models can fill: one without models (the sale window's)
    // never the order statement, whose additional costs come from a model of the order list.
    void offersWhatItsModelsFill()
    {
        ReportWindow window("quarn");
        ReportView* list = window.selectPanel()->list;
        QVERIFY(!list->selectReport("std"));
        QVERIFY(list->selectReport("label"));
        QStandardItemModel costs;
        window.addItemModel(&costs, "fujiafeiyong");
        QVERIFY(list->selectReport("std"));
        // The list read again keeps to the same templates.
        ReportWindow bare("quarn");
        bare.selectPanel()->list->refresh();
        QVERIFY(!bare.selectPanel()->list->selectReport("std"));
        QVERIFY(bare.selectPanel()->list->selectReport("label"));
    }

    // Only a print the user accepted and that succeeded is reported for the print log.
    void printedAfterRealPrintOnly()
    {
        ReportWindow window("quarn");
        QSignalSpy printed(&window, &ReportWizard::printed);
        pick(window, "label");
        DialogAnswer::handleNext<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
        window.printReport();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(printed.count(), 0);

        const QString pdf = out.filePath("ok.pdf");
        DialogAnswer::handleNext<QPrintDialog>([&](QPrintDialog* d) {
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(pdf);
            d->done(QDialog::Accepted);
        });
        window.printReport();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(printed.count(), 1);
        QCOMPARE(printed.first().first().toString(), QString("label"));
        QVERIFY(readAll(pdf).startsWith("%PDF"));

        // A print that fails is said and not reported.
        DialogAnswer::handleNext<QPrintDialog>([&](QPrintDialog* d) {
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(out.filePath("missing/folder/x.pdf"));
            d->done(QDialog::Accepted);
        });
        DialogAnswer::pressDefault();
        window.printReport();
        QVERIFY(DialogAnswer::lastText().contains("missing/folder/x.pdf"));
        QCOMPARE(printed.count(), 1);
    }

    void failingTemplateOffersTheEditor()
    {
        ReportModel broken;
        broken.report_name = "坏";
        broken.tpl_content = "<report><body><band query=\"q\"/></body></report>";
        QVERIFY(broken.save());
        ReportWindow window("quarn");
        // The run ends before its progress dialog's delay: nothing of it may come up over the error box.
        QStringList pending { "not looked at" };
        DialogAnswer::handleNext<QDialog>([&](QDialog* box) {
            pending = TestSupport::pendingProgressDialogs();
            QVERIFY(TestSupport::clickButton(box, "是"));
        });
        pick(window, "坏");
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(pending, QStringList());
        // The local file came from the table, and the editor was started on it.
        QCOMPARE(readAll(reports + "/坏.xml"), broken.tpl_content);
        QVERIFY(!window.engine().output());
        const QList<QProcess*> designers = window.selectPanel()->list->designers();
        QCOMPARE(designers.size(), 1);
        QCOMPARE(designers.first()->program(), programDir() + "/VelDesigner");
        QCOMPARE(designers.first()->arguments(), QStringList { reports + "/坏.xml" });
        QVERIFY(designers.first()->waitForStarted(30000) || designers.first()->error() == QProcess::FailedToStart);
        if (designers.first()->state() != QProcess::NotRunning) {
            designers.first()->kill();
            designers.first()->waitForFinished(30000);
        }

        // Declining the editor changes nothing more.
        DialogAnswer::press("否");
        window.renderReport();
        waitForRun(window);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(window.selectPanel()->list->designers().size(), 1);
        QCOMPARE(ReportStore::remove(broken.id), ReportStore::Ok);
    }

    // A template edited and saved through the editor is what the next run shows, the program running on.
    void editedTemplateRunsAtOnce()
    {
        ReportWindow window("quarn");
        pick(window, "label");
        QVERIFY2(window.engine().output(), qPrintable(window.engine().lastErrorMsg()));
        QVERIFY(!window.engine().output()->plainText().contains("改过的模板"));
        // The editor road: the editor program opens the file the window runs and saves it.
        ReportDesigner designer;
        QVERIFY(designer.openFile(window.currentReportFile()));
        designer.editor->setPlainText("<report><body><p>改过的模板</p></body></report>");
        QVERIFY(designer.save());
        pick(window, "label");
        QVERIFY2(window.engine().output(), qPrintable(window.engine().lastErrorMsg()));
        QCOMPARE(window.engine().output()->plainText().trimmed(), QString("改过的模板"));
        QVERIFY(window.preview->output());
        QCOMPARE(ReportStore::download("label", true), ReportStore::Ok);
    }

    // 停止 pressed while the pages are laid out (the run's thread waits at the start of that phase until the
    // click is made) ends the run at once; left to run, a report of wide values shows them cut and says so.
    void wideValuesLeaveTheWindowAnswering()
    {
        const int id = addTemplate("宽",
            "<report><query name=\"q\">SELECT REPEAT('x', 30000) AS a FROM seq_1_to_40</query>"
            "<body><band query=\"q\"><p><field column=\"a\"/></p></band></body></report>");
        QVERIFY(id > 0);
        ReportWindow window("quarn");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool clicked = false;
        bool endedAtOnce = false;
        window.engine().setPhaseHook([&](ReportEngine::Phase phase) {
            if (phase != ReportEngine::Phase::LayingOut)
                return;
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    clicked = clickStop(&window);
                    endedAtOnce = clicked && !window.engine().isRunning();
                },
                Qt::BlockingQueuedConnection);
        });
        pick(window, "宽");
        QVERIFY(clicked);
        QVERIFY(endedAtOnce);
        QCOMPARE(DialogAnswer::lastText(), QString("报表已停止"));
        QVERIFY(!window.engine().output());
        QVERIFY(!window.preview->output());

        window.engine().setPhaseHook({});
        pick(window, "宽");
        QVERIFY2(window.engine().output(), qPrintable(window.engine().lastErrorMsg()));
        QVERIFY(window.preview->output());
        const QString text = window.engine().output()->plainText();
        QVERIFY(text.contains("查询 q 的结果太大，已被截断"));
        QCOMPARE(text.count(QString(20000, 'x')), 40);
        QVERIFY2(text.size() < 40 * 20000 + 1000, qPrintable(QString::number(text.size())));
        QCOMPARE(ReportStore::remove(id), ReportStore::Ok);
    }

    // A report of 20,000 rows in a table: the window's thread never goes 0.2 s without handling its events
    // (in its own processor time, which a busy machine does not lengthen), and the pages come.
    void longReportLeavesTheWindowAnswering()
    {
        const int id = addTemplate("长",
            "<report><query name=\"q\">SELECT seq AS a, CONCAT('第', seq, '行') AS b FROM seq_1_to_20000</query>"
            "<body><table border=\"1\"><band query=\"q\"><tr><td><field column=\"a\"/></td>"
            "<td><field column=\"b\"/></td></tr></band></table></body></report>");
        QVERIFY(id > 0);
        ReportWindow window("quarn");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BusyMeter meter;
        pick(window, "长");
        QVERIFY2(window.preview->output(), qPrintable(window.engine().lastErrorMsg()));
        QVERIFY(window.engine().output()->plainText().contains("第20000行"));
        // The first page painted, as the window shows it: only its top, since the preview of every page
        // at once is far taller than any screen.
        window.preview->grab(QRect(0, 0, window.preview->width(), qMin(window.preview->height(), 1200)));
        QVERIFY(meter.ticks > 0);
        QVERIFY2(meter.longest < 200, qPrintable(QString::number(meter.longest)));
        QCOMPARE(ReportStore::remove(id), ReportStore::Ok);
    }

    // A modal dialog opened while the queries run (the run's thread waits at the start of the fetch until it
    // is open) does not hold the report: the pages come while the dialog is still open.
    void dialogOpenedDuringTheFetchDoesNotHoldIt()
    {
        ReportWindow window("quarn");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSemaphore opened;
        bool endedWhileOpen = false;
        window.engine().setPhaseHook([&](ReportEngine::Phase phase) {
            if (phase != ReportEngine::Phase::Fetching)
                return;
            QMetaObject::invokeMethod(&window, [&] {
                QDialog other(&window);
                other.setWindowTitle("设置");
                other.exec();
            });
            opened.tryAcquire(1, 120000);
        });
        DialogAnswer::handleNext<QDialog>([&](QDialog* other) {
            opened.release();
            endedWhileOpen = QTest::qWaitFor([&] { return !window.engine().isRunning(); }, 240000);
            endedWhileOpen = endedWhileOpen && other->isVisible() && window.preview->output();
            other->accept();
        });
        pick(window, "label");
        QVERIFY(DialogAnswer::settled());
        QVERIFY(endedWhileOpen);
        QVERIFY2(window.engine().output(), qPrintable(window.engine().lastErrorMsg()));
    }

    void htmlExportAndFax()
    {
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲", 1);
        ReportWindow window("quarn");
        window.setFaxNumber("0571-9");
        window.addParameter("ids", QString::number(a));
        window.addParameter("KeHu", "<script>x</script>");
        QStandardItemModel costs;
        window.addItemModel(&costs, "fujiafeiyong");
        pick(window, "std");

        // A cancelled export writes nothing.
        const QString before = QDir::current().entryList(QDir::Files).join(",");
        DialogAnswer::handleNext<QFileDialog>([](QFileDialog* d) { d->reject(); });
        window.printToHtml();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(QDir::current().entryList(QDir::Files).join(","), before);

        const QString html = out.filePath("r.html");
        DialogAnswer::handleNext<QFileDialog>([&](QFileDialog* d) {
            d->selectFile(html);
            static_cast<QDialog*>(d)->accept();
        });
        window.printToHtml();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(readAll(html).contains("&lt;script&gt;x&lt;/script&gt;"));
        QVERIFY(!readAll(html).contains("<script>"));

        RecordingFax fax;
        window.setFaxHandOver(&fax);
        window.sendFax();
        QCOMPARE(fax.sent, 1);
        QCOMPARE(fax.number, QString("0571-9"));
        const QString file = fax.file;
        QVERIFY(file.startsWith(programDir() + "/tmp/_faxtmp_"));
        QVERIFY(readAll(file).startsWith("%PDF"));
        QCOMPARE(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
        window.sendFax();
        QCOMPARE(fax.sent, 2);
        QVERIFY(fax.file != file);
        window.setFaxHandOver(nullptr);
    }

    // The template dock's commands with their messages.
    void templateCommands()
    {
        // The order list's window: the copies of its statement are offered there.
        ReportWindow window("quarn");
        QStandardItemModel costs;
        window.addItemModel(&costs, "fujiafeiyong");
        ReportView* list = window.selectPanel()->list;
        // A copy of the standard template.
        DialogAnswer::handleNext<ReportAddDlg>([](ReportAddDlg* d) {
            d->gbImport->setChecked(false);
            d->leName->setText("复制");
            d->pbOk->click();
        });
        window.selectPanel()->actionAdd->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(list->currentReportName(), QString("复制"));
        QCOMPARE(readAll(reports + "/复制.xml"), readAll(reports + "/std.xml"));
        // A name used already, in another case.
        DialogAnswer::handleNext<ReportAddDlg>([](ReportAddDlg* d) {
            d->gbImport->setChecked(false);
            d->leName->setText("STD");
            d->pbOk->click();
        });
        DialogAnswer::pressDefault();
        window.selectPanel()->actionAdd->trigger();
        QCOMPARE(DialogAnswer::lastText(), QString("报表已经存在"));
        // A name used already is said before the file to import is looked for.
        DialogAnswer::handleNext<ReportAddDlg>([this](ReportAddDlg* d) {
            d->gbImport->setChecked(true);
            d->leImportFile->setText(out.filePath("没有.xml"));
            d->leName->setText("复制");
            d->pbOk->click();
        });
        DialogAnswer::pressDefault();
        window.selectPanel()->actionAdd->trigger();
        QCOMPARE(DialogAnswer::lastText(), QString("报表已经存在"));
        // The import field is required while the import group is checked.
        DialogAnswer::handleNext<ReportAddDlg>([](ReportAddDlg* d) {
            d->leName->setText("导入");
            d->pbOk->click();
            QVERIFY(d->isVisible());
            QVERIFY(!d->leImportFile->styleSheet().isEmpty());
            d->reject();
        });
        window.selectPanel()->actionAdd->trigger();
        QVERIFY(DialogAnswer::settled());
        // A file from outside imported under the name given.
        const QString outside = out.filePath("outside.xml");
        writeFile(outside, readAll(reports + "/std.xml").replace("</", "<!-- 外来 --></"));
        DialogAnswer::handleNext<ReportAddDlg>([&outside](ReportAddDlg* d) {
            QVERIFY(d->gbImport->isChecked());
            d->leImportFile->setText(outside);
            d->leName->setText("导入");
            d->pbOk->click();
        });
        window.selectPanel()->actionAdd->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(list->currentReportName(), QString("导入"));
        QCOMPARE(readAll(reports + "/导入.xml"), readAll(outside));
        QVERIFY(readAll(reports + "/导入.xml") != readAll(reports + "/std.xml"));
        // A hostile name is refused.
        DialogAnswer::handleNext<ReportAddDlg>([](ReportAddDlg* d) {
            d->gbImport->setChecked(false);
            d->leName->setText("../../etc");
            d->pbOk->click();
        });
        DialogAnswer::pressDefault();
        window.selectPanel()->actionAdd->trigger();
        QVERIFY(DialogAnswer::lastText().contains("/"));
        QCOMPARE(ReportModel::idByName("../../etc"), -1);

        // Rename.
        QVERIFY(list->selectReport("复制"));
        DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) {
            QCOMPARE(d->textValue(), QString("复制"));
            d->setTextValue("改名");
            d->accept();
        });
        list->rename();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(list->currentReportName(), QString("改名"));
        QVERIFY(QFile::exists(reports + "/改名.xml"));
        QVERIFY(!QFile::exists(reports + "/复制.xml"));
        DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) {
            d->setTextValue("label");
            d->accept();
        });
        DialogAnswer::pressDefault();
        list->rename();
        QCOMPARE(DialogAnswer::lastText(), QString("报表已经存在"));

        // Upload: nothing selected is said; a selected template goes up.
        list->clearSelection();
        DialogAnswer::pressDefault();
        list->upload();
        QCOMPARE(DialogAnswer::lastText(), QString("请先选择要上传的模板"));
        writeFile(reports + "/改名.xml", "<report><body>新</body></report>");
        QVERIFY(list->selectReport("改名"));
        list->selectionModel()->select(list->currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        DialogAnswer::press("是(Y)");
        DialogAnswer::pressDefault();
        list->upload();
        QCOMPARE(DialogAnswer::lastText(), QString("上传成功"));
        QCOMPARE(ReportModel("改名").tpl_content, QString("<report><body>新</body></report>"));
        // An empty local file is not uploaded.
        writeFile(reports + "/改名.xml", "");
        DialogAnswer::press("是(Y)");
        DialogAnswer::pressDefault();
        DialogAnswer::pressDefault();
        list->upload();
        QVERIFY(DialogAnswer::lastText().startsWith("上传失败"));
        QCOMPARE(ReportModel("改名").tpl_content, QString("<report><body>新</body></report>"));
        // Download brings the table's text back.
        DialogAnswer::press("是(Y)");
        list->download();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(readAll(reports + "/改名.xml"), QString("<report><body>新</body></report>"));
        // One template: without overwriting a local file stays, with it the table's text comes back; a name
        // without a row writes nothing.
        writeFile(reports + "/改名.xml", "本地");
        QVERIFY(list->downloadReport("改名", false));
        QCOMPARE(readAll(reports + "/改名.xml"), QString("本地"));
        QVERIFY(list->downloadReport("改名", true));
        QCOMPARE(readAll(reports + "/改名.xml"), QString("<report><body>新</body></report>"));
        QVERIFY(!list->downloadReport("没有", true));
        QVERIFY(!QFile::exists(reports + "/没有.xml"));
        QCOMPARE(ReportView::reportFilePath("改名"), reports + "/改名.xml");
        QVERIFY(ReportView::reportFilePath("../改名").isEmpty());
        QCOMPARE(list->readFile(reports + "/改名.xml"), QString("<report><body>新</body></report>"));
        DialogAnswer::pressDefault();
        QVERIFY(list->readFile(reports + "/没有.xml").isEmpty());
        QCOMPARE(DialogAnswer::lastText(), QString("未找到标准模板文件"));

        // Delete asks, then takes row and file.
        DialogAnswer::press("否(N)");
        window.selectPanel()->actionDelete->trigger();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(ReportModel::idByName("改名") > 0);
        DialogAnswer::press("是(Y)");
        window.selectPanel()->actionDelete->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(ReportModel::idByName("改名"), -1);
        QVERIFY(!QFile::exists(reports + "/改名.xml"));
    }

    // Changing the shared templates takes its own privilege; reading and printing them do not.
    void templateManagementPrivilege_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* command : { "add", "rename", "delete", "upload", "download" })
            QTest::newRow(command) << command;
    }
    void templateManagementPrivilege()
    {
        QFETCH(QString, command);
        ReportWindow window("quarn");
        ReportView* list = window.selectPanel()->list;
        const auto run = [&] {
            QVERIFY(list->selectReport("label"));
            list->selectionModel()->select(
                list->currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (command == "add")
                window.selectPanel()->actionAdd->trigger();
            else if (command == "rename")
                list->rename();
            else if (command == "delete")
                window.selectPanel()->actionDelete->trigger();
            else if (command == "upload")
                list->upload();
            else
                list->download();
        };
        writeFile(reports + "/label.xml", "<report><body>本地</body></report>");
        const QString before = templatesState(reports);
        UserModel::currentUser()->loadByName("printer");
        DialogAnswer::pressDefault();
        run();
        QCOMPARE(DialogAnswer::lastText(), QString("您没有管理报表模板的权限"));
        QCOMPARE(templatesState(reports), before);
        // The same user still reads and prints every template.
        pick(window, "label");
        QVERIFY2(window.engine().output(), qPrintable(window.engine().lastErrorMsg()));
        QVERIFY(window.engine().output()->plainText().contains("本地"));

        // A role holding the privilege gets past it to the command's own dialog.
        UserModel::currentUser()->loadByName("keeper");
        DialogAnswer::handleNext<QWidget>([](QWidget* d) { d->close(); });
        run();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(templatesState(reports), before);
        QVERIFY(ReportStore::download("label", true) == ReportStore::Ok);
    }

    // The editor program's window: a save writes the text and lists the errors by line.
    void designer()
    {
        const QString path = out.filePath("d.xml");
        writeFile(path, "<report><body><p>a</p></body></report>");
        ReportDesigner designer;
        QVERIFY(designer.openFile(path));
        QVERIFY(designer.editor->toPlainText().contains("<p>a</p>"));
        designer.editor->setPlainText("<report>\n<body>\n<script/>\n</body></report>");
        QVERIFY(designer.save());
        QCOMPARE(readAll(path), QString("<report>\n<body>\n<script/>\n</body></report>"));
        QCOMPARE(designer.lwErrors->count(), 1);
        QVERIFY(designer.lwErrors->item(0)->text().startsWith("第3行"));
        designer.editor->setPlainText("<report><body><p>b</p></body></report>");
        QVERIFY(designer.save());
        QCOMPARE(designer.lwErrors->count(), 0);
    }
};

int main(int argc, char** argv)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestReportWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportwindow.moc"
