/*
 * Checks the company profile, its bank cards and the form over both against a real test database.
 * initTestCase sets the database up once, init empties both tables before each test, and cleanup
 * fails a test that leaves DialogAnswer unsettled. The model tests save a record and read it back
 * through a second object; the form tests click the form's buttons without showing it and then
 * look at the tables. Dialog answers are arranged before the click that needs them.
 */
#include "bankcardmodel.h"
#include "filelimit.h"
#include "manufacturerform.h"
#include "manufacturermodel.h"
#include "recordsql.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

// The firm's company profile with its logo, its bank cards and their HTML table, and the
// company form that edits them.
class TestCompany : public QObject {
    Q_OBJECT

private:
    // Each call encodes the same 40 by 20 red image, so a test can compare the stored bytes with
    // the result of a second call.
    static QByteArray pngLogo()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // A QSqlQuery built from a text runs it at once on the default connection. Row counts and
        // the first-row rule below rely on both tables being empty here.
        QSqlQuery("DELETE FROM manufacturer");
        QSqlQuery("DELETE FROM bank_card");
    }

    void emptyTableHasNoCurrentCompany()
    {
        QCOMPARE(ManufacturerModel::getCurrentName(), QString());
        QCOMPARE(ManufacturerModel::getCurrentCode(), QString());
    }

    void companyRoundTrip_data()
    {
        QTest::addColumn<int>("logoSize");
        QTest::newRow("no logo") << 0;
        QTest::newRow("small") << 1000;
        QTest::newRow("5 MB") << 5 * 1024 * 1024;
    }
    void companyRoundTrip()
    {
        QFETCH(int, logoSize);
        // The loop fills every byte the constructor leaves undefined. Random values include zero
        // and quote bytes, so a logo cut short or altered on its way through SQL shows up in the
        // comparison.
        QByteArray logo(logoSize, Qt::Uninitialized);
        for (int i = 0; i < logoSize; ++i)
            logo[i] = char(QRandomGenerator::global()->bounded(256));

        // No such company is stored yet, so the object keeps the name but has the id -1, and
        // save() inserts it. The apostrophe checks quoting both when saving and when searching by
        // name.
        ManufacturerModel company(QString("O'Neil 门窗"));
        QCOMPARE(company.id, -1);
        company.tel = "0571";
        company.code = "ON";
        company.logo = "logo.png";
        company.logo_data = logo;
        QVERIFY(company.save());
        QVERIFY(company.id > 0);

        const ManufacturerModel byId(company.id);
        QCOMPARE(byId.name, QString("O'Neil 门窗"));
        QCOMPARE(byId.logo_data.size(), logo.size());
        QVERIFY(byId.logo_data == logo);
        const ManufacturerModel byName(QString("O'Neil 门窗"));
        QCOMPARE(byName.id, company.id);
        QVERIFY(byName.logo_data == logo);
        QCOMPARE(byName.logo, QString("logo.png"));
        QCOMPARE(ManufacturerModel::getCurrentName(), QString("O'Neil 门窗"));
        QCOMPARE(ManufacturerModel::getCurrentCode(), QString("ON"));

        // With the id set by the first save, the second one updates: the count stays 1.
        company.tel = "0572";
        QVERIFY(company.save());
        QCOMPARE(rowCount("manufacturer"), 1);
        // Loaded while the row still exists and saved after its removal: the save must fail and
        // not insert the company again.
        ManufacturerModel stale(company.id);
        QVERIFY(ManufacturerModel::remove(company.id));
        stale.tel = "x";
        QVERIFY(!stale.save());
    }

    // A logo larger than a backup could bring back is refused when it is added, and nothing is stored.
    void logoTooLargeForABackupIsRefused()
    {
        ManufacturerModel company(-1);
        company.name = "大厂";
        // One byte over the limit. After the refusal the id stays -1, so the object does not pass
        // for a stored company.
        company.logo_data = QByteArray(int(FileLimit::MaxBytes) + 1, 'x');
        QVERIFY(!company.save());
        QCOMPARE(company.id, -1);
        QCOMPARE(RecordSql::value("SELECT COUNT(*) FROM `manufacturer`").toInt(), 0);
        QString why;
        QVERIFY(!FileLimit::fits(FileLimit::MaxBytes + 1, &why));
        QVERIFY2(why.contains("备份") && why.contains("没有保存"), qPrintable(why));
        // The limit itself still fits, and a caller that wants no reason may pass nullptr.
        company.logo_data.truncate(int(FileLimit::MaxBytes));
        QVERIFY(FileLimit::fits(company.logo_data.size(), nullptr));
    }

    void firstRowIsCurrent()
    {
        for (const QString n : { "甲公司", "乙公司" }) {
            ManufacturerModel m(n);
            // The code is the first character of the name, "甲" for "甲公司", so name and code can
            // both be traced to the company saved first.
            m.code = n.left(1);
            QVERIFY(m.save());
        }
        QCOMPARE(ManufacturerModel::getCurrentName(), QString("甲公司"));
        QCOMPARE(ManufacturerModel::getCurrentCode(), QString("甲"));
    }

    void bankCardsAsHtml()
    {
        // Without cards the result is an empty table, not an empty string.
        QCOMPARE(BankCardModel::getHtmlTable(), QString("<table></table>"));
        BankCardModel card(-1);
        // The markup characters and the double quote must come out as entities, while the
        // apostrophe in the user name stays as it is.
        card.bank_name = "工商<银行> & Co";
        card.card_num = "6222 \"01\"";
        card.card_user = "O'Neil";
        card.manufacturer = "已改名公司";
        QVERIFY(card.save());
        // A card with nothing filled in is stored too and gives a row of its own, with the colon
        // that follows every bank name.
        BankCardModel empty(-1);
        QVERIFY(empty.save());
        QCOMPARE(BankCardModel::getHtmlTable(),
            QString("<table><tr><td>工商&lt;银行&gt; &amp; Co:</td><td>6222 &quot;01&quot;</td><td>O'Neil</td></tr>"
                    "<tr><td>:</td><td></td><td></td></tr></table>"));

        BankCardModel loaded(card.id);
        QCOMPARE(loaded.bank_name, card.bank_name);
        QCOMPARE(loaded.manufacturer, QString("已改名公司"));
        loaded.card_user = "张三";
        QVERIFY(loaded.save());
        QCOMPARE(BankCardModel(card.id).card_user, QString("张三"));
        QVERIFY(BankCardModel::remove(card.id));
        // The removed card cannot be saved back, which leaves only the empty card: one row.
        QVERIFY(!loaded.save());
        QCOMPARE(rowCount("bank_card"), 1);
    }

    void formCreatesThenEditsCurrentCompany()
    {
        {
            // With no company stored the form opens blank, and OK adds the first one.
            ManufacturerForm form;
            QVERIFY(form.leName->text().isEmpty());
            QVERIFY(form.lLogo->pixmap().isNull());
            form.leName->setText("新公司");
            form.leCode->setText("XG");
            // click() returns after the connected slots have run, so the result can be read on the
            // next line.
            form.pbOk->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(rowCount("manufacturer"), 1);
        QCOMPARE(ManufacturerModel::getCurrentCode(), QString("XG"));

        // a stored logo survives an OK without changes, and goes with Clear then OK
        ManufacturerModel company(QString("新公司"));
        company.logo_data = pngLogo();
        QVERIFY(company.save());
        {
            ManufacturerForm form;
            QCOMPARE(form.leName->text(), QString("新公司"));
            QVERIFY(!form.lLogo->pixmap().isNull());
            form.leName->setText("改名公司");
            form.pbOk->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ManufacturerModel(company.id).name, QString("改名公司"));
        // Equal bytes, not just an equal picture: renaming the company must leave the stored logo
        // untouched.
        QVERIFY(ManufacturerModel(company.id).logo_data == pngLogo());
        {
            ManufacturerForm form;
            form.tbClear->click();
            form.pbOk->click();
        }
        QVERIFY(ManufacturerModel(company.id).logo_data.isEmpty());
        QCOMPARE(rowCount("manufacturer"), 1);
    }

    void formCards()
    {
        ManufacturerModel company(QString("卡公司"));
        QVERIFY(company.save());
        ManufacturerForm form;
        // Add stores the card at once, under the name of the current company; the query finds it
        // before OK is pressed.
        form.tbAdd->click();
        QCOMPARE(form.view->model()->rowCount(), 1);
        QSqlQuery q("SELECT manufacturer FROM bank_card");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("卡公司"));

        // edit in place, then OK writes the pending edit
        QAbstractItemModel* model = form.view->model();
        QVERIFY(model->setData(model->index(0, 1), "建设银行"));
        form.pbOk->click();
        QCOMPARE(
            BankCardModel::getHtmlTable(), QString("<table><tr><td>建设银行:</td><td></td><td></td></tr></table>"));

        ManufacturerForm again;
        // This form has no current row, so Delete only asks for a selection and the card stays.
        DialogAnswer::press("OK");
        again.tbDel->click();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择"));
        QCOMPARE(rowCount("bank_card"), 1);
        again.view->setCurrentIndex(again.view->model()->index(0, 1));
        // With a current row the card leaves both the table and the list without an OK.
        again.tbDel->click();
        QCOMPARE(rowCount("bank_card"), 0);
        QCOMPARE(again.view->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestCompany)
#include "tst_company.moc"
