/*
 * Puts the six master list models through the same life of a record and then checks what differs
 * between them: further columns, name lists, lookups and captions. The shared part is a template
 * that gets the table name and a pointer to the member holding the text, because UnitModel calls
 * it unit where the others have name. Tables are not emptied between tests; a test that counts
 * rows or lists names clears its table first, while the others read by id and aren't disturbed by
 * leftover rows.
 */
#include "customercategorymodel.h"
#include "deliverycompanymodel.h"
#include "regionmodel.h"
#include "salesmanmodel.h"
#include "shopmodel.h"
#include "testsupport.h"
#include "unitmodel.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

// The six master lists as records and list models.
class TestMasterRecords : public QObject {
    Q_OBJECT

private:
    // Insert, update, update of a vanished row, delete and list names, the same for every list.
    template <typename Model> void lifecycle(const QString& table, QString Model::*field)
    {
        QSqlQuery(QString("DELETE FROM `%1`").arg(table));
        Model a(-1);
        // The text mixes quotes, a backslash and a percent sign, so it only compares equal below
        // if it is stored exactly as given.
        a.*field = "华东 'A' \\ 100%";
        QVERIFY(a.save());
        QVERIFY(a.id > 0);
        const int id = a.id;
        QCOMPARE(Model(id).*field, a.*field);

        a.*field = "第二";
        QVERIFY(a.save());
        // A second save has to update the row it came from: the id stays and the count is still
        // one.
        QCOMPARE(a.id, id);
        QVERIFY(a.save()); // nothing changed: still stored
        QCOMPARE(rowCount(table), 1);
        QCOMPARE(Model(id).*field, QString("第二"));

        a.setNew();
        // After setNew() the same object inserts, which gives a new id and a second row.
        QVERIFY(a.save());
        QVERIFY(a.id != id);
        QCOMPARE(rowCount(table), 2);

        // Read before the deletion, so it still carries the id of a row that is about to vanish.
        Model stale(id);
        QVERIFY(Model::remove(id));
        QVERIFY(Model::remove(id)); // a vanished row deletes without error
        stale.*field = "again";
        QVERIFY(!stale.save());
        // The row left is the one added after setNew(). Had the failed save inserted the stale
        // record again, there would be two.
        QCOMPARE(rowCount(table), 1);

        Model missing(987654);
        QCOMPARE(missing.id, 987654);
        // The brackets are needed because the call to isEmpty() binds tighter than the member
        // pointer.
        QVERIFY((missing.*field).isEmpty());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void lifecycles()
    {
        // A failed check inside lifecycle() returns from that call only, so the remaining lists
        // are still tried.
        lifecycle<SalesmanModel>("salesman", &SalesmanModel::name);
        lifecycle<RegionModel>("region", &RegionModel::name);
        lifecycle<CustomerCategoryModel>("customer_category", &CustomerCategoryModel::name);
        lifecycle<ShopModel>("shop", &ShopModel::name);
        lifecycle<DeliveryCompanyModel>("delivery_company", &DeliveryCompanyModel::name);
        lifecycle<UnitModel>("unit", &UnitModel::unit);
    }

    void allColumnsRoundTrip()
    {
        SalesmanModel s(-1);
        s.name = "李四";
        s.region = "华东";
        s.department = "销售部";
        s.note = "多行\n备注";
        QVERIFY(s.save());
        const SalesmanModel s2(s.id);
        QCOMPARE(s2.region, s.region);
        QCOMPARE(s2.department, s.department);
        QCOMPARE(s2.note, s.note);

        DeliveryCompanyModel d(-1);
        d.name = "顺丰";
        d.telephone = "95338";
        d.fax = "0571-1";
        d.person = "王";
        d.address = "杭州";
        d.note = "次日达";
        QVERIFY(d.save());
        const DeliveryCompanyModel d2(d.id);
        QCOMPARE(d2.telephone, d.telephone);
        QCOMPARE(d2.fax, d.fax);
        QCOMPARE(d2.person, d.person);
        QCOMPARE(d2.address, d.address);
        QCOMPARE(d2.note, d.note);

        CustomerCategoryModel c(-1);
        c.name = "金牌";
        c.discount = 0.85;
        QVERIFY(c.save());
        QCOMPARE(CustomerCategoryModel(c.id).discount, 0.85);
        QSqlQuery q;
        // Written by plain SQL, since the model's discount is a number and can't express NULL.
        // Such a row has to read as 0.
        QVERIFY(q.exec(QString("UPDATE customer_category SET discount = NULL WHERE id = %1").arg(c.id)));
        QCOMPARE(CustomerCategoryModel(c.id).discount, 0.0);
    }

    void namesInTableOrderWithDuplicates()
    {
        QSqlQuery("DELETE FROM shop");
        QCOMPARE(ShopModel::getNames(), QStringList());
        // Unlike customers, shops may share a name. The list keeps both 一店 entries and follows the
        // order in which they were added, neither sorted nor merged.
        for (const QString n : { "一店", "二店", "一店" }) {
            ShopModel s(-1);
            s.name = n;
            QVERIFY(s.save());
        }
        QCOMPARE(ShopModel::getNames(), (QStringList { "一店", "二店", "一店" }));
        QSqlQuery("DELETE FROM unit");
        UnitModel u(-1);
        u.unit = "米";
        QVERIFY(u.save());
        QCOMPARE(UnitModel::getNames(), QStringList { "米" });
        // The default units don't come from the table, which holds just 米 at this point.
        QCOMPARE(UnitModel::getDefaultNames(), (QStringList { "平方", "根" }));
    }

    void telephoneByName()
    {
        QSqlQuery("DELETE FROM delivery_company");
        QCOMPARE(DeliveryCompanyModel::getTelephoneByName("无"), QString());
        // Two companies share one name, and the lookup is expected to give the telephone of the
        // one stored first, 111. The type spelt out on the first pair lets the second be written
        // as a bare list.
        for (const auto& [name, tel] : { std::pair { "O'Hara 物流", "111" }, { "O'Hara 物流", "222" } }) {
            DeliveryCompanyModel d(-1);
            d.name = name;
            d.telephone = tel;
            QVERIFY(d.save());
        }
        QCOMPARE(DeliveryCompanyModel::getTelephoneByName("O'Hara 物流"), QString("111"));
    }

    void listCaptions()
    {
        SalesmanModel salesmen(this);
        // Captions have to survive the reading of rows; the models below are asked without
        // select(), so captions can't depend on it either.
        QVERIFY(salesmen.select());
        QCOMPARE(salesmen.headerData(1, Qt::Horizontal).toString(), QString("姓名"));
        QCOMPARE(salesmen.headerData(3, Qt::Horizontal).toString(), QString("所属部门"));
        CustomerCategoryModel categories(this);
        QCOMPARE(categories.headerData(1, Qt::Horizontal).toString(), QString("品牌"));
        DeliveryCompanyModel companies(this);
        QCOMPARE(companies.headerData(4, Qt::Horizontal).toString(), QString("联系人"));
        QCOMPARE(companies.headerData(6, Qt::Horizontal).toString(), QString("备注"));
        UnitModel units(this);
        QCOMPARE(units.headerData(1, Qt::Horizontal).toString(), QString("单位"));
    }
};

QTEST_MAIN(TestMasterRecords)
#include "tst_masterrecords.moc"
