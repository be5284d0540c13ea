#include "faxhandover.h"
#include "globalparam.h"
#include "localsetting.h"
#include "orderitemservice.h"
#include "pageformatedit.h"
#include "pdfpreviewdlg.h"
#include "printedpages.h"
#include "printpictures.h"
#include "printspool.h"
#include "printtest.h"
#include "printwizard.h"
#include "programdir.h"
#include "systemparam.h"
#include "veleditor.h"
#include "velreportview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPointer>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>
#include <unistd.h>

using namespace PrintTest;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& path)
{
    const QString info = run("pdfinfo", { path });
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& path)
{
    return run("pdftotext", { "-enc", "UTF-8", path, "-" });
}

// A picture of that size in the design folder: a transparent drawing, or an opaque one.
void savePicture(const QString& name, QSize size, bool transparent, QColor colour = Qt::blue)
{
    QImage picture(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(transparent ? QColor(Qt::transparent) : colour);
    for (int y = size.height() / 2 - 4; y <= size.height() / 2 + 4; ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, colour);
    const QString path = PrintForms::designDir() + "/" + name;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(picture.save(path, "PNG"));
}

// Each picture in a PDF as poppler lists it: its width, height and encoding ("240x360 jpeg").
QStringList pdfImages(const QString& path)
{
    QStringList sizes;
    const QStringList lines = run("pdfimages", { "-list", path }).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() > 8 && fields.at(2) == "image")
            sizes << fields.at(3) + "x" + fields.at(4) + " " + fields.at(8);
    }
    return sizes;
}

void runScript(PrintWizard& console, const QString& script)
{
    QEventLoop loop;
    console.view->page()->runJavaScript(
        script, QWebEngineScript::ApplicationWorld, [&](const QVariant&) { loop.quit(); });
    loop.exec();
}

QVariant askPage(PrintWizard& console, const QString& script)
{
    QVariant value;
    QEventLoop loop;
    console.view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        value = v;
        loop.quit();
    });
    loop.exec();
    return value;
}

// Each word of a PDF with its place on the page, as poppler reads them.
struct Word {
    int page;
    double left, top, right;
    QString text;
};
QList<Word> pdfWords(const QString& path, double* pageWidth = nullptr)
{
    QList<Word> words;
    const QString html = run("pdftotext", { "-bbox", "-enc", "UTF-8", path, "-" });
    static const QRegularExpression tag("<page width=\"([\\d.]+)\"|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                        "xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>");
    int page = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            if (pageWidth)
                *pageWidth = m.captured(1).toDouble();
            continue;
        }
        words.append({ page, m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
            m.captured(5).replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&") });
    }
    return words;
}

// Stands in for the print system's engine behind a printer of a print queue: it keeps what is set on the
// printer, the job options that the print dialog's printer properties give the print system among them.
class QueueEngine : public QPaintEngine, public QPrintEngine {
public:
    QHash<int, QVariant> values;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    Type type() const override { return QPaintEngine::User; }
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { values.insert(key, value); }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        if (key == PPK_QPageLayout && !values.contains(key))
            return QVariant::fromValue(QPageLayout(
                QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter));
        return values.value(key);
    }
    bool newPage() override { return true; }
    bool abort() override { return false; }
    int metric(QPaintDevice::PaintDeviceMetric) const override { return 1; }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
};

class QueuePrinter : public QPrinter {
public:
    explicit QueuePrinter(QueueEngine* engine) { setEngines(engine, engine); }
};

// A stand-in for `lp` first on the path, keeping the arguments of its last call one to a line.
class RecordingLp {
public:
    RecordingLp()
        : path(qgetenv("PATH"))
    {
        QFile lp(bin.filePath("lp"));
        if (lp.open(QIODevice::WriteOnly)) {
            lp.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(bin.filePath("args")).toUtf8());
            lp.close();
            lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    }
    ~RecordingLp() { qputenv("PATH", path); }
    QStringList given() const
    {
        QFile args(bin.filePath("args"));
        if (!args.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir bin;
    QByteArray path;
};

// A label template as it ships, in place of what an earlier case wrote.
void restoreShippedDesign(const QString& name)
{
    QFile shipped(QStringLiteral(QUARN_SOURCE_DIR "/data/program/design/") + name);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    writeDesign(name, QString::fromUtf8(shipped.readAll()));
}
}

// A stand-in for the spooler `lp` first on the PATH for as long as it lives: it writes its arguments, one a
// line, into the file `record` names, and keeps a copy of the file it was given in the file `spooled` names.
class LpStandIn {
public:
    LpStandIn()
        : path(qgetenv("PATH"))
    {
        QFile lp(bin.filePath("lp"));
        if (!lp.open(QIODevice::WriteOnly))
            return;
        lp.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nfor last; do :; done\ncp \"$last\" '%2'\n")
                     .arg(record(), spooled())
                     .toUtf8());
        lp.close();
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    }
    ~LpStandIn() { qputenv("PATH", path); }
    QString record() const { return bin.filePath("args"); }
    QString spooled() const { return bin.filePath("spooled.pdf"); }

private:
    QTemporaryDir bin;
    QByteArray path;
};

namespace {
struct RangeRow {
    const char* name;
    int form;
    QString layout;
    int from;
    int to;
};
// The range prints tested: a form (its layout: "unbroken" is the work form without a page a line), the pages
// chosen.
QList<RangeRow> rangeRows()
{
    const int confirmation = PrintForms::OrderConfirmForm;
    return { { "confirmation, pages 2-3", confirmation, "", 2, 3 }, { "confirmation, page 2", confirmation, "", 2, 2 },
        { "confirmation, page 1", confirmation, "", 1, 1 }, { "confirmation, page 3", confirmation, "", 3, 3 },
        { "delivery note, page 2", PrintForms::DeliverGoods, "", 2, 2 },
        { "delivery note, pages 2-3", PrintForms::DeliverGoods, "", 2, 3 },
        { "work form, horizontal, page 2", PrintForms::WorkForm, "horizontal", 2, 2 },
        { "work form, pages 3-4", PrintForms::WorkForm, "", 3, 4 },
        { "work form without page breaks, page 1", PrintForms::WorkForm, "unbroken", 1, 1 },
        { "work form without page breaks, page 2", PrintForms::WorkForm, "unbroken", 2, 2 },
        { "work form, added up, page 1", PrintForms::WorkForm, "added up", 1, 1 },
        { "finance, page 1", PrintForms::MoneyCheckForm, "", 1, 1 },
        { "finance, page 2", PrintForms::MoneyCheckForm, "", 2, 2 },
        { "delivery note added up, page 2", PrintForms::DeliverGoods, "added up", 2, 2 },
        { "glass, page 2", PrintForms::Glass, "", 2, 2 }, { "planner, page 2", PrintForms::PlannerForm, "", 2, 2 },
        { "product tags, pages 2-3", PrintForms::ProductTag, "", 2, 3 },
        { "work tags, page 1", PrintForms::WorkTag, "", 1, 1 } };
}

// The forms that list no order line: the freight form lists whole orders, the envelope addresses a customer,
// the sale form prints a sale.
QList<int> formsWithoutLines()
{
    return { PrintForms::DeliveryForm, PrintForms::Mail, PrintForms::Sale };
}

}

class TestPrintConsole : public QObject {
    Q_OBJECT
    EntryLines lines;
    QTemporaryDir out;

    int workFormCount(int order)
    {
        return scalar(QString("SELECT COALESCE(SUM(`work_form`), 0) FROM `print` WHERE `order_id` = %1").arg(order))
            .toInt();
    }

    bool printToFile(PrintWizard& console, const QString& path)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return console.print(&printer);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        OrderItemService::install(&lines);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clearAll(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // The real page offscreen: hostile texts shown as text, the user's edit read back and printed.
    void renderEditPrint()
    {
        addCustomer("<b>甲</b>", "0571 1");
        const int order = addOrder("D1", "<b>甲</b>", 0, 0, 0, "<img src=x onerror=alert(1)>注意");
        const int line = addLine(order, "木门");
        addDoor(line);
        addRow(line, "门框", "2100", 2);
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport();
        QCOMPARE(console.reportType, int(PrintForms::WorkForm));
        QString html = console.view->currentHtml();
        QVERIFY2(html.contains("&lt;b&gt;甲&lt;/b&gt;"), qPrintable(html));
        QVERIFY(!html.contains("<img src=\"x\""));
        QVERIFY(html.contains("门框"));

        runScript(console, "document.body.insertAdjacentText('beforeend', '手改文字')");
        QVERIFY(console.view->currentHtml().contains("手改文字"));
        const QString xls = out.filePath("page.xls");
        QVERIFY(console.view->exportHtml(xls));
        QFile exported(xls);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(exported.readAll()).contains("手改文字"));

        const QString pdf = out.filePath("work.pdf");
        QVERIFY(printToFile(console, pdf));
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("手改文字") && text.contains("<b>甲</b>") && text.contains("门框"), qPrintable(text));
        QCOMPARE(workFormCount(order), 1);
        QCOMPARE(console.lWorkForm->text(), QString("1"));
        // A count another workstation stored shows when the order is clicked in the queue.
        QVERIFY(QSqlQuery().exec(QString("UPDATE `print` SET `work_form` = 5 WHERE `order_id` = %1").arg(order)));
        console.twOrders->setCurrentItem(console.twOrders->topLevelItem(0));
        emit console.twOrders->clicked(console.twOrders->currentIndex());
        QCOMPARE(console.lWorkForm->text(), QString("5"));
        QCOMPARE(scalar(QString("SELECT `last_print_type` FROM `order_item` WHERE `id` = %1").arg(line)).toString(),
            QString("生产加工单"));

        // A page layout without a page size still gives a PDF (the page engine never answered one).
        const QByteArray sizeless = console.view->pdf(QPageLayout());
        QVERIFY(sizeless.startsWith("%PDF"));
    }

    // The planner form, the freight delivery form, the finance reconciliation and the product tags are
    // offered, render on the shipped templates with hostile text as text, and a real print counts the form
    // (the product tags have no counter).
    void orderForms_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("planner") << int(PrintForms::PlannerForm) << "planner_form"
                                 << "下料";
        QTest::newRow("freight delivery") << int(PrintForms::DeliveryForm) << "delivery_form"
                                          << "木箱";
        QTest::newRow("finance reconciliation") << int(PrintForms::MoneyCheckForm) << "money_check_form"
                                                << "1500000.00";
        QTest::newRow("product tags") << int(PrintForms::ProductTag) << QString() << "快运";
    }
    void orderForms()
    {
        QFETCH(int, type);
        QFETCH(QString, counter);
        QFETCH(QString, shown);
        TestSupport::exec("DELETE FROM `step_define`");
        TestSupport::exec("INSERT INTO `step_define` (`step_name`) VALUES ('下料')");
        addCustomer("<b>甲</b>", "0571 1");
        const int order = addOrder("D1", "<b>甲</b>", 1500000, 0, 0, "<img src=x onerror=alert(1)>注意");
        const int line = addLine(order, "<i>木门</i>");
        insert(
            "INSERT INTO `delivery` (`order_id`, `package`, `delivery_company`) VALUES (?, '木箱', '快运')", { order });
        PrintWizard console;
        console.setOrderIds({ order });
        QAbstractButton* button = console.formButtons->button(type);
        QVERIFY(button && button->isEnabled() && !button->isHidden());
        button->click();
        QCOMPARE(console.reportType, type);
        const QString html = console.view->currentHtml();
        QVERIFY2(html.contains(shown), qPrintable(html));
        QVERIFY2(html.contains("&lt;b&gt;甲&lt;/b&gt;"), qPrintable(html));
        QVERIFY(!html.contains("<b>甲") && !html.contains("<i>木门") && !html.contains("<img src=\"x\""));

        const QString pdf = out.filePath(QString("form%1.pdf").arg(type));
        QVERIFY(printToFile(console, pdf));
        QVERIFY(pdfPages(pdf) >= 1);
        // A narrow cell wraps the name over lines.
        const QString text = pdfText(pdf).remove(QRegularExpression("\\s"));
        QVERIFY2(text.contains("<b>甲</b>"), qPrintable(text));
        if (!counter.isEmpty())
            QCOMPARE(
                scalar(QString("SELECT `%1` FROM `print` WHERE `order_id` = %2").arg(counter).arg(order)).toInt(), 1);
        QCOMPARE(scalar(QString("SELECT `last_print_type` FROM `order_item` WHERE `id` = %1").arg(line)).toString(),
            button->text());
    }

    // The console reads each form type's template by the work form settings and fills it with that form's
    // generator: what it shows is what the form's generator makes of the template for the same orders.
    void everyFormFilledByItsGenerator_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("addup");
        QTest::addColumn<QString>("file");
        QTest::newRow("planner") << int(PrintForms::PlannerForm) << false << false << "planner_form.html";
        QTest::newRow("freight delivery") << int(PrintForms::DeliveryForm) << false << false << "delivery_form.html";
        QTest::newRow("work tags") << int(PrintForms::WorkTag) << false << false << "work_tag.html";
        QTest::newRow("work form") << int(PrintForms::WorkForm) << false << false << "work_form.html";
        QTest::newRow("work form, horizontal") << int(PrintForms::WorkForm) << true << false << "work_form_hor.html";
        QTest::newRow("work form, add-up") << int(PrintForms::WorkForm) << false << true << "work_form_addup.html";
        QTest::newRow("confirmation") << int(PrintForms::OrderConfirmForm) << false << false
                                      << "order_confirm_form.html";
        QTest::newRow("finance reconciliation")
            << int(PrintForms::MoneyCheckForm) << false << false << "money_check_form.html";
        QTest::newRow("delivery note") << int(PrintForms::DeliverGoods) << false << false << "deliver_goods.html";
        QTest::newRow("delivery note, add-up")
            << int(PrintForms::DeliverGoods) << false << true << "deliver_goods_addup.html";
        QTest::newRow("product tags") << int(PrintForms::ProductTag) << false << false << "product_tag.html";
        QTest::newRow("glass") << int(PrintForms::Glass) << false << false << "glass.html";
        QTest::newRow("sale") << int(PrintForms::Sale) << false << false << "sale.html";
    }
    void everyFormFilledByItsGenerator()
    {
        QFETCH(int, type);
        QFETCH(bool, horizontal);
        QFETCH(bool, addup);
        QFETCH(QString, file);
        SystemParam::setWorkFormHor(horizontal);
        SystemParam::setWorkFormAddup(addup);
        SystemParam::setWorkFormVer(!horizontal && !addup);
        addCustomer("甲", "0571 1");
        const int order = addOrder("D1", "甲", 300);
        const int line = addLine(order, "木门");
        addDoor(line);
        addRow(line, "门框", "2100", 2);
        addRow(line, "玻璃", "800*600", 1);
        PrintWizard console;
        if (type == PrintForms::Sale)
            console.setSaleIds({ 7 });
        else
            console.setOrderIds({ order });
        console.reportType = type;
        QCOMPARE(console.templateFileName(), file);
        QString page;
        QVERIFY(PrintForms::readDesign(file, page));
        QString shown = page;
        console.fillTemplate(shown);
        QVERIFY(shown != page);

        PrintForms forms;
        forms.orderIds = console.orderIds();
        forms.saleIds = console.saleIds();
        QString made = page;
        forms.fillTemplate(type, made);
        QCOMPARE(shown, made);
        SystemParam::setWorkFormAddup(false);
        SystemParam::setWorkFormHor(false);
        SystemParam::setWorkFormVer(true);
    }

    // A cell of the add-up work form left without a product is blanked: its code struck through, every
    // other field of that cell empty, the other cells untouched.
    void addupCellCleared()
    {
        QString page = "<td>$code-2</td><td>$pdt-2</td><td>$glass-2</td><td>$m-2-3</td><td>$v-2-x9</td>"
                       "<td>$code-3</td><td>$pdt-3</td>";
        PrintWizard::clearAddupCell(page, 2);
        QCOMPARE(page,
            QString("<td>------------</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
                    "<td>$code-3</td><td>$pdt-3</td>"));
    }

    void pageScriptsNeverRun()
    {
        writeDesign("glass.html",
            "<html><body><p id='p'>静</p><script>document.getElementById('p')"
            ".setAttribute('data-ran', '1');</script>$glass</body></html>");
        PrintWizard console;
        console.showReport(PrintForms::Glass);
        const QString html = console.view->currentHtml();
        QVERIFY(html.contains("静"));
        QVERIFY2(!html.contains("data-ran=\"1\""), qPrintable(html));
    }

    // Forty labels with thirteen rows a page print on two sheets.
    void labelPages()
    {
        writeDesign("work_tag_unit.html",
            "<div style=\"display:inline-block;width:30%;height:70px;border:1px solid #000\">$out-item-name</div>");
        LocalSetting::setWorkTagBreakRow(0);
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        const int line = addLine(order, "门");
        addRow(line, "板材", "100", 40);
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport(PrintForms::WorkTag);
        const QString pdf = out.filePath("tags.pdf");
        QVERIFY(printToFile(console, pdf));
        QCOMPARE(pdfPages(pdf), 2);
        QCOMPARE(scalar(QString("SELECT `work_tag` FROM `print` WHERE `order_id` = %1").arg(order)).toInt(), 1);
    }

    // Full sheets of labels print without a blank sheet after them, on the shipped templates.
    void labelSheetsWithoutBlankSheet_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("sheets");
        // eight product tags and thirty-nine work tags to a sheet
        QTest::newRow("72 product tags") << int(PrintForms::ProductTag) << 72 << 9;
        QTest::newRow("75 product tags") << int(PrintForms::ProductTag) << 75 << 10;
        QTest::newRow("78 work tags") << int(PrintForms::WorkTag) << 78 << 2;
        QTest::newRow("40 work tags") << int(PrintForms::WorkTag) << 40 << 2;
    }
    void labelSheetsWithoutBlankSheet()
    {
        QFETCH(int, type);
        QFETCH(int, labels);
        QFETCH(int, sheets);
        for (const char* name : { "work_tag.html", "work_tag_unit.html", "product_tag.html", "product_tag_unit.html" })
            restoreShippedDesign(name);
        LocalSetting::setWorkTagBreakRow(13);
        LocalSetting::setPdtTagBreakRow(4);
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        if (type == PrintForms::ProductTag) {
            for (int i = 0; i < labels; ++i)
                addLine(order, QString("门%1").arg(i));
        } else {
            addRow(addLine(order, "门"), "板材", "100", labels);
        }
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport(type);
        const QString pdf = out.filePath("sheets.pdf");
        QVERIFY(printToFile(console, pdf));
        QCOMPARE(pdfPages(pdf), sheets);
        const QString last = run(
            "pdftotext", { "-enc", "UTF-8", "-f", QString::number(sheets), "-l", QString::number(sheets), pdf, "-" });
        QVERIFY2(last.contains("D1"), qPrintable(last));
    }

    // The text of every label form keeps off the dashed cut border.
    void labelTextInsideTheBorder_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("product tags") << int(PrintForms::ProductTag);
        QTest::newRow("work tags") << int(PrintForms::WorkTag);
    }
    void labelTextInsideTheBorder()
    {
        QFETCH(int, type);
        for (const char* name : { "work_tag.html", "work_tag_unit.html", "product_tag.html", "product_tag_unit.html" })
            restoreShippedDesign(name);
        addCustomer("杭州门窗有限公司", "1");
        const int order = addOrder("20261215-9", "杭州门窗有限公司");
        const int line = addLine(order, "平开门", "PKC-60");
        addRow(line, "门框", "2100", 2);
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport(type);
        // The least room, in pixels, between a label's border and its text, on the left and at the top.
        const double room = askPage(console,
            "(() => { let least = 1e9; for (const tag of document.querySelectorAll('.tag')) {"
            " const box = tag.getBoundingClientRect(); const style = getComputedStyle(tag);"
            " const range = document.createRange(); range.selectNodeContents(tag);"
            " for (const text of range.getClientRects()) {"
            "  least = Math.min(least, text.left - box.left - parseFloat(style.borderLeftWidth),"
            "   text.top - box.top - parseFloat(style.borderTopWidth)); } }"
            " return least; })()")
                                .toDouble();
        QVERIFY2(room >= 3 && room < 1e9, qPrintable(QString::number(room)));
    }

    // The finance reconciliation lists an order's items as the lines of its columns: each item's lines
    // stand level across the columns whatever the texts, and the table fits the landscape page.
    void financeLinesStayLevel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("telephone");
        QTest::newRow("long product names") << "断桥铝合金隔热平开窗带纱窗加厚型"
                                            << "0571-88001234";
        QTest::newRow("several phone numbers") << "门"
                                               << "0571-88001234 13800000001 13900000002";
    }
    void financeLinesStayLevel()
    {
        QFETCH(QString, name);
        QFETCH(QString, telephone);
        addCustomer("杭州门窗有限公司", telephone, QString(), QString(), "杭州市西湖区文三路100号金融大厦");
        const int order = addOrder("20261215-1", "杭州门窗有限公司", 12345.67, 900, 0, "加急");
        // Each item's name ends in a word of its own, N0 to N5.
        for (int i = 0; i < 6; ++i)
            addDoor(addLine(order, QString("%1 N%2").arg(name).arg(i), QString("PKC-6%1").arg(i), 1000 + i));
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport(PrintForms::MoneyCheckForm);
        const QString pdf = out.filePath("finance.pdf");
        QVERIFY(printToFile(console, pdf));
        QCOMPARE(pdfPages(pdf), 1);
        double pageWidth = 0;
        const QList<Word> words = pdfWords(pdf, &pageWidth);
        const auto find = [&](const QString& text) {
            for (const Word& w : words)
                if (w.text == text)
                    return w;
            return Word { 0, 0, 0, 0, QString() };
        };
        QStringList whole { "20261215-1" };
        whole << telephone.split(' ');
        for (const QString& text : whole)
            QVERIFY2(!find(text).text.isEmpty(), qPrintable(text + " is split"));
        for (int i = 0; i < 6; ++i) {
            const Word code = find(QString("PKC-6%1").arg(i));
            QVERIFY2(!code.text.isEmpty(), qPrintable(QString("PKC-6%1 is split").arg(i)));
            for (const QString& other : { QString("N%1").arg(i), QString("%1.00").arg(1000 + i) }) {
                const Word word = find(other);
                QVERIFY2(!word.text.isEmpty(), qPrintable(other));
                QVERIFY2(qAbs(code.top - word.top) < 1,
                    qPrintable(QString("item %1: code at %2, %3 at %4").arg(i).arg(code.top).arg(other).arg(word.top)));
            }
        }
        for (const Word& w : words)
            QVERIFY2(w.right <= pageWidth, qPrintable(w.text + " beyond the page"));
        // Copied out of the page the text is the characters printed, no look-alike radicals.
        const QString text = pdfText(pdf);
        QVERIFY(text.contains("财务对账单"));
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(text));
    }

    // The print queue names the job after the form and its orders, and the job options of the print
    // dialog's printer properties (billing and the rest) reach the spooler beside the dialog's choices.
    void jobTitleAndOptionsReachTheSpooler_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("passed");
        QTest::newRow("one order, billing") << QStringList { "20261215-9" } << QStringList { "job-billing", "财务部" }
                                            << "客户确认单 20261215-9" << QStringList { "job-billing=财务部" };
        QTest::newRow("billing with blanks and quotes")
            << QStringList { "20261215-9" } << QStringList { "job-billing", "财务部 O'Neil" } << "客户确认单 20261215-9"
            << QStringList { "job-billing='财务部 O\\'Neil'" };
        QTest::newRow("three orders, several options")
            << QStringList { "20261215-9", "20261215-10", "20261216-1" }
            << QStringList { "job-billing", "A12", "job-priority", "80", "job-sheets", "standard,none", "number-up",
                   "2", "job-hold-until", "night" }
            << "客户确认单 20261215-9 等3个订单"
            << QStringList { "job-billing=A12", "job-priority=80", "job-sheets=standard,none", "number-up=2",
                   "job-hold-until=night" };
        QTest::newRow("order code with a place marker")
            << QStringList { "D%2", "D2" } << QStringList {} << "客户确认单 D%2 等2个订单" << QStringList {};
        QTest::newRow("billing left empty")
            << QStringList { "D1" } << QStringList { "job-billing", "", "job-priority", "50" } << "客户确认单 D1"
            << QStringList { "job-priority=50" };
        QTest::newRow("sides given once")
            << QStringList { "D1" } << QStringList { "sides", "two-sided-long-edge", "collate", "true" }
            << "客户确认单 D1" << QStringList { "sides=one-sided", "collate=false" };
    }
    void jobTitleAndOptionsReachTheSpooler()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, options);
        QFETCH(QString, title);
        QFETCH(QStringList, passed);
        RecordingLp lp;
        addCustomer("甲", "1");
        QList<int> orders;
        for (const QString& code : codes) {
            orders << addOrder(code, "甲");
            addLine(orders.last(), "木门");
        }
        PrintWizard console;
        console.setOrderIds(orders);
        console.showReport(PrintForms::OrderConfirmForm);
        QueueEngine engine;
        QueuePrinter printer(&engine);
        printer.setCollateCopies(false);
        printer.setDuplex(QPrinter::DuplexNone);
        engine.setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00), options);
        QVERIFY(console.print(&printer));
        const QStringList given = lp.given();
        const qsizetype t = given.indexOf("-t");
        QVERIFY2(t >= 0 && t + 1 < given.size(), qPrintable(given.join(' ')));
        QCOMPARE(given.at(t + 1), title);
        QStringList optionArgs;
        for (qsizetype i = 0; i + 1 < given.size(); ++i)
            if (given.at(i) == "-o")
                optionArgs << given.at(i + 1);
        for (const QString& option : passed)
            QVERIFY2(optionArgs.contains(option), qPrintable(optionArgs.join(' ')));
        for (const char* name : { "sides=", "collate=", "job-billing=" })
            QVERIFY2(optionArgs.filter(QRegularExpression(QString("^") + name)).size() <= 1,
                qPrintable(optionArgs.join(' ')));
        QVERIFY(!optionArgs.contains("job-billing="));
        QVERIFY(given.last().endsWith(".pdf"));
    }

    void previewCountsNothing()
    {
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        addLine(order, "门");
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport();
        int pages = 0;
        DialogAnswer::handleNext<PdfPreviewDlg>([&](PdfPreviewDlg* d) {
            pages = d->pageCount();
            d->reject();
        });
        console.printPreview();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(pages, 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 0);
    }

    void failedPrintCountsNothing()
    {
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport();
        DialogAnswer::pressDefault();
        QVERIFY(!printToFile(console, out.filePath("missing/folder/x.pdf")));
        QVERIFY(DialogAnswer::lastText().contains("missing/folder/x.pdf"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 0);
    }

    // The fax file is written privately before it is handed over, with the first queued order's fax number.
    void faxFile()
    {
        addCustomer("甲", "1", "0571-888");
        addCustomer("乙", "2", "010-999");
        const int other = addOrder("X", "乙");
        const int a = addOrder("A", "甲");
        const int b = addOrder("B", "乙");
        PrintWizard console;
        RecordingFax fax;
        console.setFaxHandOver(&fax);
        console.setOrderIds({ other });
        // The queue lists the orders as handed over: a missing order and one without a customer are left out.
        const int nobody = addOrder("N", "");
        console.setOrderIds({ b, 999999, nobody, a, b });
        QStringList queued;
        for (int i = 0; i < console.twOrders->topLevelItemCount(); ++i)
            queued << console.twOrders->topLevelItem(i)->text(0) + "/" + console.twOrders->topLevelItem(i)->text(1);
        QCOMPARE(queued, QStringList({ QString("乙/%1").arg(b), QString("甲/%1").arg(a), QString("乙/%1").arg(b) }));
        // The first column holds the customer and says so.
        QCOMPARE(console.twOrders->headerItem()->text(0), QString("客户"));
        console.setOrderIds({ a, b });
        QCOMPARE(console.currentOrderId, a);
        console.showReport(PrintForms::OrderConfirmForm);
        console.sendFax();
        QCOMPARE(fax.sent, 1);
        QCOMPARE(fax.number, QString("0571-888"));
        // The notice stands while the file is made, not after.
        QCOMPARE(fax.messages, QStringList({ "正在生成传真文件 ...", "" }));
        // Nothing counts until the fax module has taken the fax.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 0);
        QVERIFY(fax.taken);
        // Orders handed over later do not change what that fax counts.
        console.setOrderIds({ other });
        fax.taken();
        const QFileInfo file(fax.file);
        QVERIFY(file.exists());
        QCOMPARE(file.absolutePath(), QFileInfo(programDir() + "/tmp").absoluteFilePath());
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(pdfPages(fax.file), 2);
        QCOMPARE(scalar(QString("SELECT `order_confirm_form` FROM `print` WHERE `order_id` = %1").arg(b)).toInt(), 1);
        QFile::remove(fax.file);
    }

    // What the print dialog chose reaches the spooler, and only the orders whose pages went out count: a
    // recording stand-in for `lp` keeps its arguments.
    void dialogChoicesReachTheSpooler_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("counted");
        QTest::newRow("second page") << 2 << 2 << QStringList { "D2" };
        QTest::newRow("first two") << 1 << 2 << QStringList { "D1", "D2" };
        QTest::newRow("last") << 3 << 3 << QStringList { "D3" };
        QTest::newRow("beyond the pages") << 7 << 9 << QStringList();
        QTest::newRow("all pages") << 0 << 0 << QStringList { "D1", "D2", "D3" };
    }
    void dialogChoicesReachTheSpooler()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, counted);
        LpStandIn lp;
        const QString record = lp.record();

        addCustomer("甲", "1");
        QList<int> orders;
        QList<int> lines;
        for (const char* code : { "D1", "D2", "D3" }) {
            orders << addOrder(code, "甲");
            lines << addLine(orders.last(), "木门");
        }
        PrintWizard console;
        console.setOrderIds(orders);
        console.showReport(PrintForms::OrderConfirmForm);
        QCOMPARE(pdfPages([&] {
            const QString file = out.filePath("three.pdf");
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(console.view->pdf(console.pageLayoutFor(QPageLayout(
                QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter))));
            return file;
        }()),
            3);

        QPrinter printer(QPrinter::HighResolution);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        printer.setCopyCount(2);
        printer.setColorMode(QPrinter::GrayScale);
        printer.setCollateCopies(false);
        QVERIFY(console.print(&printer));
        QFile args(record);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList given = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(given.join(' ').contains("-n 2"), qPrintable(given.join(' ')));
        for (const char* option : { "sides=one-sided", "print-color-mode=monochrome", "collate=false" })
            QVERIFY2(given.contains(option), qPrintable(given.join(' ')));
        QCOMPARE(given.contains("-P"), from > 0);
        if (from > 0)
            QCOMPARE(given.at(given.indexOf("-P") + 1),
                from == to ? QString::number(from) : QString("%1-%2").arg(from).arg(to));

        QStringList got;
        for (int i = 0; i < orders.size(); ++i) {
            if (scalar(QString("SELECT COALESCE(SUM(`order_confirm_form`), 0) FROM `print` WHERE `order_id` = %1")
                           .arg(orders.at(i)))
                    .toInt()
                == 1)
                got << QString("D%1").arg(i + 1);
            const bool marked
                = !scalar(QString("SELECT `last_print_type` FROM `order_item` WHERE `id` = %1").arg(lines.at(i)))
                       .toString()
                       .isEmpty();
            QCOMPARE(marked, got.contains(QString("D%1").arg(i + 1)));
        }
        QCOMPARE(got, counted);
    }

    // A print of some pages marks the lines whose rows stand on those pages of the PDF the spooler was given, and
    // only those, on every form that lists lines, whatever the pages chosen.
    void rangePrintMarksTheLinesOnItsPages_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (const RangeRow& row : rangeRows())
            QTest::newRow(row.name) << row.form << row.layout << row.from << row.to;
    }
    // Every form the console offers is one whose range prints are tested above, or one that lists no order line
    // (the next test shows it does not): a new form must join one or the other.
    void everyFormIsClassifiedForRangeMarks()
    {
        QSet<int> lines;
        for (const RangeRow& row : rangeRows())
            lines << row.form;
        const QList<int> others = formsWithoutLines();
        const QSet<int> without(others.cbegin(), others.cend());
        QVERIFY(!lines.intersects(without));
        PrintWizard console;
        QSet<int> every;
        for (QAbstractButton* button : console.formButtons->buttons())
            every << console.formButtons->id(button);
        QCOMPARE(lines + without, every);
    }
    void formWithoutLinesShowsNone_data()
    {
        QTest::addColumn<int>("form");
        for (int form : formsWithoutLines())
            QTest::newRow(qPrintable(QString::number(form))) << form;
    }
    // A form said to list no order line shows none of the lines of the orders it prints.
    void formWithoutLinesShowsNone()
    {
        QFETCH(int, form);
        restoreShippedDesign(PrintForms::templateFileName(form));
        addCustomer("甲", "1");
        const int order = addOrder("P1", "甲");
        for (int i = 1; i <= 3; ++i)
            addDoor(addLine(order, "平开窗", QString("LINE-CODE-%1").arg(i)));
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport(form);
        const QString pdf = out.filePath("without-lines.pdf");
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(console.view->pdf(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter)));
        file.close();
        QVERIFY2(!pdfText(pdf).contains("LINE-CODE"), qPrintable(pdfText(pdf)));
    }
    void rangePrintMarksTheLinesOnItsPages()
    {
        QFETCH(int, form);
        QFETCH(QString, layout);
        QFETCH(int, from);
        QFETCH(int, to);
        LpStandIn lp;
        SystemParam::setWorkFormHor(layout == "horizontal");
        SystemParam::setWorkFormAddup(layout == "added up");
        SystemParam::setWorkFormVer(layout.isEmpty() || layout == "unbroken");
        // The work form's lines each on a page of its own, or one after the other.
        SystemParam::setWorkFormPageBreak(layout != "unbroken");
        restoreShippedDesign(PrintForms::templateFileName(form));
        addCustomer("甲", "1");
        const int order = addOrder("P1", "甲");
        QHash<QString, int> lineOfCode;
        for (int i = 1; i <= 70; ++i) {
            const QString code = QString("L%1").arg(i, 2, 10, QLatin1Char('0'));
            const int line = addLine(order, "平开窗", code);
            lineOfCode.insert(code, line);
            addDoor(line);
            // Without a cutting list the work form's blocks are short, and without a page a line one of them
            // begins at the foot of the first page.
            if (layout != "unbroken")
                addRow(line, "玻璃", "800*600", 1);
        }
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport(form);
        // The console's own sheet, as its print dialog starts with it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
        QVERIFY(console.print(&printer));

        // The lines on the chosen pages of what the spooler printed, by their codes.
        const QStringList pages = pdfText(lp.spooled()).split('\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= to, qPrintable(QString::number(pages.size())));
        QSet<int> onChosenPages;
        for (int page = from; page <= to; ++page)
            for (auto it = lineOfCode.cbegin(); it != lineOfCode.cend(); ++it)
                if (QRegularExpression("(?<![0-9A-Za-z])" + it.key() + "(?![0-9A-Za-z])")
                        .match(pages.at(page - 1))
                        .hasMatch())
                    onChosenPages.insert(it.value());
        // Without a page a line, a line's block that runs over a page's foot goes on at the head of the next page
        // without its code, which stands in the block's first row: a page with words above its first code also
        // carries the last line whose code stands before it.
        if (layout == "unbroken") {
            const QList<Word> words = pdfWords(lp.spooled());
            for (int page = from; page <= to; ++page) {
                double firstCode = 1e9, firstWord = 1e9;
                int carried = -1;
                for (const Word& w : words) {
                    if (w.page == page && lineOfCode.contains(w.text))
                        firstCode = qMin(firstCode, w.top);
                    if (w.page == page)
                        firstWord = qMin(firstWord, w.top);
                    if (w.page < page && lineOfCode.contains(w.text))
                        carried = qMax(carried, lineOfCode.value(w.text));
                }
                if (firstWord < firstCode - 2 && carried >= 0)
                    onChosenPages.insert(carried);
            }
        }
        QVERIFY2(!onChosenPages.isEmpty() && onChosenPages.size() < lineOfCode.size(),
            qPrintable(QString("%1 of %2 pages").arg(onChosenPages.size()).arg(pages.size())));
        QVERIFY(!pages.join(QString()).contains("quarn"));
        // The spooled pages are the pages the console shows and files, broken at the same rows.
        const QString plain = out.filePath("plain.pdf");
        QFile plainFile(plain);
        QVERIFY(plainFile.open(QIODevice::WriteOnly));
        plainFile.write(console.view->pdf(printer.pageLayout()));
        plainFile.close();
        QCOMPARE(pdfText(plain).split('\f', Qt::SkipEmptyParts), pages);

        QSet<int> marked;
        QSqlQuery q("SELECT `id`, `print_count` FROM `order_item` WHERE `last_print_type` IS NOT NULL");
        while (q.next()) {
            marked.insert(q.value(0).toInt());
            QCOMPARE(q.value(1).toInt(), 1);
        }
        QCOMPARE(marked, onChosenPages);
        if (form == PrintForms::OrderConfirmForm)
            QCOMPARE(
                scalar(QString("SELECT `order_confirm_form` FROM `print` WHERE `order_id` = %1").arg(order)).toInt(),
                1);
    }

    // A print into a file holds the copies asked for, as a queue would print them: each page in a row, or the
    // whole document again for collated copies; every road that hands a PDF to a printer goes this way.
    void printToFileHoldsTheCopies_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("codes");
        // A print queue's printer told to print into a file (as a name not ending in ".pdf" leaves it): a file all
        // the same.
        QTest::addColumn<bool>("queue");
        for (const bool queue : { false, true }) {
            const QByteArray printer = queue ? ", queue's printer" : "";
            QTest::newRow("one copy" + printer) << 1 << false << QStringList { "E1", "E2", "E3" } << queue;
            QTest::newRow("two copies" + printer)
                << 2 << false << QStringList { "E1", "E1", "E2", "E2", "E3", "E3" } << queue;
            QTest::newRow("two collated copies" + printer)
                << 2 << true << QStringList { "E1", "E2", "E3", "E1", "E2", "E3" } << queue;
        }
    }
    void printToFileHoldsTheCopies()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QStringList, codes);
        QFETCH(bool, queue);
        RecordingLp lp;
        addCustomer("甲", "1");
        QList<int> orders;
        for (const QString code : { "E1", "E2", "E3" }) {
            orders << addOrder(code, "甲");
            addLine(orders.last(), "木门");
        }
        PrintWizard console;
        console.setOrderIds(orders);
        console.showReport(PrintForms::OrderConfirmForm);
        const QString path = out.filePath(QString("copies%1%2%3.pdf").arg(copies).arg(collate).arg(queue));
        QPrinter pdfPrinter(QPrinter::HighResolution);
        QueueEngine engine;
        QueuePrinter queuePrinter(&engine);
        QPrinter& printer = queue ? queuePrinter : pdfPrinter;
        if (queue) {
            engine.setProperty(QPrintEngine::PPK_OutputFileName, path);
        } else {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
        }
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        QVERIFY(console.print(&printer));
        QCOMPARE(lp.given(), QStringList());
        const QStringList pages = pdfText(path).split('\f', Qt::SkipEmptyParts);
        QStringList printed;
        for (const QString& page : pages)
            printed << QRegularExpression("\\bE[123]\\b").match(page).captured(0);
        QCOMPARE(printed, codes);
        // Counted once, however many copies.
        for (int order : orders)
            QCOMPARE(
                scalar(QString("SELECT `order_confirm_form` FROM `print` WHERE `order_id` = %1").arg(order)).toInt(),
                1);
    }

    // A partial print of the work form marks a line only where its cutting rows stand, not where its header block
    // does: four orders whose lines' rows each begin a page after their header, pages chosen one by one.
    void workFormLineGoesWithItsCuttingRows_data()
    {
        QTest::addColumn<int>("page");
        for (int page = 1; page <= 4; ++page)
            QTest::newRow(qPrintable(QString("page %1").arg(page))) << page;
    }
    void workFormLineGoesWithItsCuttingRows()
    {
        QFETCH(int, page);
        LpStandIn lp;
        SystemParam::setWorkFormHor(false);
        SystemParam::setWorkFormAddup(false);
        SystemParam::setWorkFormVer(true);
        SystemParam::setWorkFormPageBreak(true);
        restoreShippedDesign(PrintForms::templateFileName(PrintForms::WorkForm));
        // A firm's line layout whose cutting list starts on a page of its own.
        QString unit;
        QVERIFY(PrintForms::readDesign("order_item_unit.html", unit));
        QVERIFY(unit.contains("<table>$out-itmes</table>"));
        writeDesign("order_item_unit.html",
            QString(unit).replace(
                "<table>$out-itmes</table>", "<table style=\"break-before: page\">$out-itmes</table>"));
        addCustomer("甲", "1");
        QList<int> orders;
        QHash<QString, int> lineOfRow;
        QHash<QString, int> lineOfCode;
        for (const QString name : { "A", "B", "C", "D" }) {
            orders << addOrder("W" + name, "甲");
            const int line = addLine(orders.last(), "平开窗", "L" + name);
            addDoor(line);
            addRow(line, "料" + name, "1200", 2);
            lineOfRow.insert("料" + name, line);
            lineOfCode.insert("L" + name, line);
        }
        PrintWizard console;
        console.setOrderIds(orders);
        console.showReport(PrintForms::WorkForm);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(page, page);
        QVERIFY(console.print(&printer));
        writeDesign("order_item_unit.html", unit);

        const QStringList pages = pdfText(lp.spooled()).split('\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= page, qPrintable(QString::number(pages.size())));
        auto on = [&](const QHash<QString, int>& words) {
            QSet<int> found;
            for (auto it = words.cbegin(); it != words.cend(); ++it)
                if (QRegularExpression("(?<![0-9A-Za-z])" + it.key() + "(?![0-9A-Za-z])")
                        .match(pages.at(page - 1))
                        .hasMatch())
                    found.insert(it.value());
            return found;
        };
        const QSet<int> withRows = on(lineOfRow);
        // The page holds a line's header whose rows are on the next page, except the last page, which holds rows only.
        QVERIFY2(page == pages.size() || !(on(lineOfCode) - withRows).isEmpty(), qPrintable(pages.at(page - 1)));
        QSet<int> marked;
        QSqlQuery q("SELECT `id` FROM `order_item` WHERE `last_print_type` IS NOT NULL");
        while (q.next())
            marked.insert(q.value(0).toInt());
        QCOMPARE(marked, withRows);
    }

    // The sides, colour and collation of the dialog as the spooler's options (a PDF printer keeps no duplex, so
    // the duplex modes of a print queue are taken one by one).
    void spoolerOptions_data()
    {
        QTest::addColumn<int>("duplex");
        QTest::addColumn<QString>("sides");
        QTest::newRow("one side") << int(QPrinter::DuplexNone) << "sides=one-sided";
        QTest::newRow("long edge") << int(QPrinter::DuplexLongSide) << "sides=two-sided-long-edge";
        QTest::newRow("short edge") << int(QPrinter::DuplexShortSide) << "sides=two-sided-short-edge";
        QTest::newRow("auto") << int(QPrinter::DuplexAuto) << "sides=two-sided-long-edge";
    }
    void spoolerOptions()
    {
        QFETCH(int, duplex);
        QFETCH(QString, sides);
        PrintSpool::Choices choices;
        choices.sides = PrintSpool::sidesOf(duplex);
        choices.printer = "前台";
        choices.pages = "2-3,5";
        choices.copies = 3;
        choices.color = false;
        choices.collate = true;
        QCOMPARE(PrintSpool::lpArguments(choices, "/tmp/x.pdf"),
            QStringList({ "-d", "前台", "-n", "3", "-P", "2-3,5", "-o", sides, "-o", "print-color-mode=monochrome",
                "-o", "collate=true", "/tmp/x.pdf" }));
    }

    // Which orders a set of printed pages carried, from the pages' texts: a code stands as a whole word, a page
    // without codes continues the order before it, and pages that name no order at all count every order.
    void ordersOnPrintedPages_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QList<int>>("printed");
        QTest::addColumn<QList<int>>("orders");
        const QStringList three { "订单 D1 门", "订单 D10 窗", "订单 D2" };
        QTest::newRow("whole word") << three << QList<int> { 2 } << QList<int> { 10 };
        QTest::newRow("all") << three << QList<int> { 1, 2, 3 } << QList<int> { 1, 10, 2 };
        QTest::newRow("continuation") << QStringList { "D1 a", "b", "D2" } << QList<int> { 2 } << QList<int> { 1 };
        QTest::newRow("two on a page") << QStringList { "D2 x D1", "y" } << QList<int> { 1 } << QList<int> { 1, 2 };
        QTest::newRow("carried after two") << QStringList { "D2 x D1", "y" } << QList<int> { 2 } << QList<int> { 1 };
        QTest::newRow("no codes") << QStringList { "a", "b" } << QList<int> { 2 } << QList<int> { 1, 10, 2 };
        QTest::newRow("nothing printed") << three << QList<int>() << QList<int>();
    }
    void ordersOnPrintedPages()
    {
        QFETCH(QStringList, pages);
        QFETCH(QList<int>, printed);
        QFETCH(QList<int>, orders);
        QCOMPARE(PrintedPages::orders(pages, { { 1, "D1" }, { 10, "D10" }, { 2, "D2" } }, printed), orders);
    }

    void zoomStaysPositive_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("start");
        QTest::newRow("absent") << QString() << 1.0;
        QTest::newRow("negative") << "-0.3" << 1.0;
        QTest::newRow("stored") << "0.8" << 0.8;
    }
    void zoomStaysPositive()
    {
        QFETCH(QString, stored);
        QFETCH(double, start);
        if (!stored.isNull())
            TestSupport::storeParameter("print_zoom_factor", stored);
        PrintWizard console;
        QCOMPARE(console.zoomFactor, start);
        for (int i = 0; i < 20; ++i)
            console.zoomOut();
        QVERIFY(console.zoomFactor > 0);
        QVERIFY(SystemParam::getPrintZoomFactor() > 0);
        console.zoomIn();
        QCOMPARE(SystemParam::getPrintZoomFactor(), console.zoomFactor);
        PrintWizard next;
        QCOMPARE(next.zoomFactor, console.zoomFactor);
    }

    // A window with a look of its own owns its style: the style goes with the window, not at the program's end.
    void ownStyleGoesWithTheWindow_data()
    {
        QTest::addColumn<std::function<QWidget*()>>("make");
        QTest::newRow("print console") << std::function<QWidget*()>([] { return new PrintWizard; });
        QTest::newRow("page format") << std::function<QWidget*()>([] { return new PageFormatEdit; });
    }
    void ownStyleGoesWithTheWindow()
    {
        QFETCH(std::function<QWidget*()>, make);
        QString why;
        QVERIFY2(TestSupport::ownStyleGoesWithTheWindow(make, &why), qPrintable(why));
    }

    void closingHides()
    {
        PrintWizard console;
        console.show();
        QSignalSpy closed(&console, &PrintWizard::printWindowClosed);
        console.pbClose->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(console.isHidden());
        QVERIFY(!console.rbMail->isVisibleTo(&console));
        QVERIFY(LocalSetting::getPrintNames().contains("生产加工单"));
        QVERIFY(!LocalSetting::getPrintNames().contains("客户信封"));
    }

    // Pages of every size show whole and the same way: laid out as the page asks, editable, with the pictures
    // of the design folder. Markup and Chinese text double a page's text when it is handed over
    // directly, which the engine takes up to 2 MiB only.
    void largePages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("doctype");
        // Few rows of long text: the size past what a page can be handed in one piece is what counts, and
        // thousands of table rows would only make the layout slow on a busy machine.
        QTest::newRow("small") << 20 << true;
        QTest::newRow("1.2 MB") << 1500 << true;
        QTest::newRow("2.5 MB") << 3000 << true;
        QTest::newRow("2.5 MB, no doctype") << 3000 << false;
    }
    void largePages()
    {
        QFETCH(int, rows);
        QFETCH(bool, doctype);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(QDir().mkpath(PrintForms::designDir() + "/pic"));
        QVERIFY(picture.save(PrintForms::designDir() + "/pic/largepage.png"));
        QString html = QString(doctype ? "<!DOCTYPE html>" : "")
            + "<html><head><meta charset=\"utf-8\"></head><body><img id=\"pic\" src=\"pic/largepage.png\"><table>";
        const QString text = QString("门窗 W-1200 白色 ").repeated(40);
        for (int r = 0; r < rows; ++r)
            html += QString("<tr><td>第%1行</td><td>%2</td><td>900x2100</td></tr>").arg(QString::number(r), text);
        html += "</table><p>页尾文字</p></body></html>";
        QVERIFY(html.toUtf8().size() > rows * 800);

        VelReportView view;
        QVERIFY(view.showPage(html, PrintForms::designDir()));
        const auto ask = [&](const QString& script) {
            QVariant value;
            QEventLoop loop;
            view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                value = v;
                loop.quit();
            });
            loop.exec();
            return value;
        };
        QCOMPARE(ask("document.querySelectorAll('tr').length").toInt(), rows);
        QCOMPARE(ask("document.compatMode").toString(), QString(doctype ? "CSS1Compat" : "BackCompat"));
        QCOMPARE(ask("document.designMode").toString(), QString("on"));
        QCOMPARE(ask("document.getElementById('pic').naturalWidth").toInt(), 30);
        QVERIFY(view.currentHtml().contains("页尾文字"));
    }

    // The page's actions: its source shown in a dialog, the export, and the page break that no menu offers.
    void pageActions()
    {
        VelReportView view;
        QVERIFY(view.showPage("<html><body><p>源文</p></body></html>", PrintForms::designDir()));
        QHash<QString, QAction*> actions;
        for (QAction* action : view.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            actions.insert(action->text(), action);
        QVERIFY(actions.contains("(导出Excel"));
        QVERIFY(!actions.value("(导出Excel")->icon().isNull());
        QVERIFY(actions.contains("源代码"));
        QVERIFY(actions.contains("此处分页(&B)"));
        QString title, source;
        DialogAnswer::handleNext<QDialog>([&](QDialog* d) {
            title = d->windowTitle();
            source = d->findChild<VelEditor*>()->toPlainText();
            d->reject();
        });
        actions.value("源代码")->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(title, QString("查看源代码"));
        QVERIFY2(source.contains("<p>源文</p>"), qPrintable(source));
    }

    // A picture far larger than it is shown, or with transparency, is printed from a copy at twice its shown
    // size on white, as a JPEG the engine embeds unchanged; every other picture is left as the page names it.
    void printCopies_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        const QString copy = "<img src=\"print/40x30/pic/big.jpg\" width=\"40\" height=\"30\">";
        QTest::newRow("larger than shown") << "<img src=\"pic/big.png\" width=\"40\" height=\"30\">" << copy;
        QTest::newRow("unquoted, upper case") << "<IMG SRC=pic/big.png WIDTH=40 HEIGHT=30>"
                                              << "<IMG SRC=print/40x30/pic/big.jpg WIDTH=40 HEIGHT=30>";
        QTest::newRow("transparent, small") << "<img src='way/alpha.png' width='40' height='30'>"
                                            << "<img src='print/40x30/way/alpha.jpg' width='40' height='30'>";
        QTest::newRow("opaque, small") << "<img src=\"pic/small.png\" width=\"40\" height=\"30\">"
                                       << "<img src=\"pic/small.png\" width=\"40\" height=\"30\">";
        QTest::newRow("no shown size") << "<img src=\"pic/big.png\">"
                                       << "<img src=\"pic/big.png\">";
        QTest::newRow("size in percent") << "<img src=\"pic/big.png\" width=\"50%\" height=\"30\">"
                                         << "<img src=\"pic/big.png\" width=\"50%\" height=\"30\">";
        QTest::newRow("missing picture") << "<img src=\"pic/none.png\" width=\"40\" height=\"30\">"
                                         << "<img src=\"pic/none.png\" width=\"40\" height=\"30\">";
        QTest::newRow("outside the folder") << "<img src=\"../design/pic/big.png\" width=\"40\" height=\"30\">"
                                            << "<img src=\"../design/pic/big.png\" width=\"40\" height=\"30\">";
        QTest::newRow("absolute file") << "<img src=\"file:///etc/big.png\" width=\"40\" height=\"30\">"
                                       << "<img src=\"file:///etc/big.png\" width=\"40\" height=\"30\">";
    }
    void printCopies()
    {
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        savePicture("pic/big.png", { 400, 300 }, false);
        savePicture("pic/small.png", { 60, 45 }, false);
        savePicture("way/alpha.png", { 60, 45 }, true);
        const QString around = "<p>前</p>%1<p>后</p>";
        QCOMPARE(PrintPictures::fitted(around.arg(tag), PrintForms::designDir()), around.arg(expected));
        const QString made = PrintForms::designDir() + "/print/40x30/";
        if (expected.contains("print/40x30/pic/big.jpg"))
            QCOMPARE(QImage(made + "pic/big.jpg").size(), QSize(80, 60));
        if (expected.contains("print/40x30/way/alpha.jpg")) {
            const QImage flat(made + "way/alpha.jpg");
            QCOMPARE(flat.size(), QSize(60, 45));
            QVERIFY(!flat.hasAlphaChannel());
            QVERIFY(flat.pixelColor(0, 0).lightness() > 240);
            QVERIFY(flat.pixelColor(30, 22).blue() > 200 && flat.pixelColor(30, 22).red() < 60);
        }
    }

    // The console's page shows and prints every picture, from the print copy, and a picture changed since its
    // copy was made is printed as it is now.
    void picturesPrinted()
    {
        savePicture("pic/door.png", { 480, 720 }, true);
        const QString html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>图</p>"
                             "<img id=\"pic\" src=\"pic/door.png\" width=\"120\" height=\"180\"></body></html>";
        VelReportView view;
        const auto natural = [&] {
            QVariant value;
            QEventLoop loop;
            view.page()->runJavaScript("document.getElementById('pic').naturalWidth",
                QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                    value = v;
                    loop.quit();
                });
            loop.exec();
            return value.toInt();
        };
        const auto printed = [&] {
            QTemporaryDir dir;
            QFile file(dir.filePath("page.pdf"));
            const QByteArray pdf = view.pdf(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
                return QStringList();
            file.close();
            return pdfImages(file.fileName());
        };
        QVERIFY(view.showPage(html, PrintForms::designDir()));
        QCOMPARE(natural(), 240);
        QCOMPARE(printed(), QStringList { "240x360 jpeg" });

        // Drawn again wider, with a later time than its copy.
        savePicture("pic/door.png", { 400, 300 }, false, Qt::red);
        QFile changed(PrintForms::designDir() + "/pic/door.png");
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        changed.close();
        QVERIFY(view.showPage(html, PrintForms::designDir()));
        QCOMPARE(natural(), 240);
        QCOMPARE(printed(), QStringList { "240x300 jpeg" });
    }

    // The confirmation prints each order on the pages its lines and pictures fill, and not one more: no blank
    // page between two orders nor after the last. On the console's landscape sheet a row of three pictures (a
    // design picture 360 high over its opening way) takes a page of its own: nine lines fill four pages.
    void confirmationPagesPerOrder_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("one order of three lines") << 1 << 3 << 1;
        QTest::newRow("two orders of three lines") << 2 << 3 << 2;
        QTest::newRow("three orders of one line") << 3 << 1 << 3;
        QTest::newRow("two orders of nine lines") << 2 << 9 << 8;
    }
    void confirmationPagesPerOrder()
    {
        QFETCH(int, orders);
        QFETCH(int, lines);
        QFETCH(int, pages);
        const int columns = g_order_confirm_pic_column;
        g_order_confirm_pic_column = 3;
        addCustomer("客户甲", "0571 1");
        QList<int> ids;
        for (int o = 0; o < orders; ++o) {
            const int order = addOrder(QString("C%1").arg(o), "客户甲", 300);
            for (int l = 0; l < lines; ++l)
                addDoor(addLine(order, QString("木门%1").arg(l)));
            ids << order;
        }
        PrintWizard console;
        console.setOrderIds(ids);
        console.showReport(PrintForms::OrderConfirmForm);
        g_order_confirm_pic_column = columns;
        QCOMPARE(console.reportType, int(PrintForms::OrderConfirmForm));
        const QByteArray pdf = console.view->pdf(console.pageLayoutFor(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter)));
        QFile file(out.filePath("confirmation.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(pdf), pdf.size());
        file.close();
        QCOMPARE(pdfPages(file.fileName()), pages);
    }

    // A row of pictures that does not fit on a page goes to the next page with its frames: no page ends with the
    // empty frames of pictures printed on the next one. On the sheet a frame shows as a dark line running down
    // below the last picture of its page.
    void pictureFramesStayWithTheirPictures_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("lines");
        QTest::newRow("three a row") << 3 << 9;
        QTest::newRow("two a row") << 2 << 7;
    }
    void pictureFramesStayWithTheirPictures()
    {
        QFETCH(int, columns);
        QFETCH(int, lines);
        savePicture("pic/1.png", { 240, 360 }, false, Qt::blue);
        const int before = g_order_confirm_pic_column;
        g_order_confirm_pic_column = columns;
        addCustomer("客户甲", "0571 1");
        const int order = addOrder("C1", "客户甲", 300);
        for (int l = 0; l < lines; ++l)
            addDoor(addLine(order, QString("木门%1").arg(l)));
        // Each door's opening way under its design.
        QSqlQuery ways("SELECT `id` FROM `door_ext`");
        while (ways.next())
            savePicture(QString("way/%1.png").arg(ways.value(0).toInt()), { 120, 120 }, false, Qt::red);
        PrintWizard console;
        console.setOrderIds({ order });
        console.showReport(PrintForms::OrderConfirmForm);
        g_order_confirm_pic_column = before;
        const QByteArray pdf = console.view->pdf(console.pageLayoutFor(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter)));
        const QString file = out.filePath("frames.pdf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(pdf), pdf.size());
        f.close();
        const int pages = pdfPages(file);
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
        for (int page = 1; page <= pages; ++page) {
            const QString prefix = out.filePath(QString("frames-%1").arg(page));
            run("pdftoppm",
                { "-r", "36", "-f", QString::number(page), "-l", QString::number(page), "-singlefile", "-png", file,
                    prefix });
            const QImage sheet(prefix + ".png");
            QVERIFY(!sheet.isNull());
            int lastPicture = -1;
            for (int y = 0; y < sheet.height(); ++y)
                for (int x = 0; x < sheet.width(); ++x) {
                    const QColor c = sheet.pixelColor(x, y);
                    if (qMax(c.blue(), c.red()) > 180 && qMin(c.blue(), c.red()) < 80 && c.green() < 80)
                        lastPicture = y;
                }
            if (lastPicture < 0)
                continue;
            // The frame's own bottom edge and the text below are a few dots high; a frame left behind is not.
            int longest = 0;
            for (int x = 0; x < sheet.width(); ++x) {
                int run = 0;
                for (int y = lastPicture + 3; y < sheet.height(); ++y) {
                    run = sheet.pixelColor(x, y).lightness() < 110 ? run + 1 : 0;
                    longest = qMax(longest, run);
                }
            }
            QVERIFY2(longest < 15,
                qPrintable(QString("page %1: a line %2 dots long below its last picture").arg(page).arg(longest)));
        }
    }

    void missingTemplateNamed()
    {
        QFile::remove(PrintForms::designDir() + "/default.html");
        PrintWizard console;
        DialogAnswer::pressDefault();
        console.showReport(0);
        QVERIFY(DialogAnswer::lastText().contains("default.html"));
        QVERIFY(!QFile::exists(PrintForms::designDir() + "/default.html"));
    }
};

int main(int argc, char** argv)
{
    // The browser engine refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPrintConsole test;
    return TestSupport::execPart(&test, argc, argv);
}

#include "tst_printconsole.moc"
