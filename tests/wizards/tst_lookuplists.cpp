/*
 * Checks, against a real database, that records of five lookup tables can be stored, changed,
 * loaded and removed, and that the list models made from the same classes show what was stored.
 * The test functions share one database, made before the first and dropped after the last, so each
 * empties a table before it fills it. One template runs the same record life cycle for each model
 * class; the other functions cover a column named by a reserved word, order and duplicates, and
 * lookup by key.
 */
#include "glassmodel.h"
#include "materialspecmodel.h"
#include "parametermodel.h"
#include "paramlistmodel.h"
#include "quickdescmodel.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

// The lookup tables behind the pickers, as records and list models, on the real server.
class TestLookupLists : public QObject {
    Q_OBJECT

    static int rowCount(const QString& table)
    {
        // A table name cannot be bound as a value, so it is put into the text; callers pass fixed
        // names. A failed count gives -1, which matches none of the expected counts.
        QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Insert, a second save that updates, load, a missing row, removal (twice), the same for each table.
    template <typename Model> void lifecycle(const QString& table, QString Model::*field)
    {
        QSqlQuery(QStringLiteral("DELETE FROM `%1`").arg(table));
        Model a(-1);
        // The apostrophe, backslash, "%1" and curly quotes are characters that careless quoting,
        // QString::arg() or a narrow character set would change on the way to the server and back.
        a.*field = QStringLiteral("6'063 \\ %1 ‘x’");
        QVERIFY(a.save());
        QVERIFY(a.id > 0);
        const int id = a.id;
        QCOMPARE(Model(id).*field, a.*field);
        a.*field = QStringLiteral("第二");
        QVERIFY(a.save());
        // The same id and a count of still 1 show that the second save updated the row instead of
        // adding one.
        QCOMPARE(a.id, id);
        QCOMPARE(rowCount(table), 1);
        QCOMPARE(Model(id).*field, QStringLiteral("第二"));

        Model missing(id + 1000);
        // Loading a row that is not there keeps the id asked for and leaves the field empty.
        QCOMPARE(missing.id, id + 1000);
        QVERIFY((missing.*field).isEmpty());
        missing.*field = QStringLiteral("x");
        // A row deleted elsewhere is not stored again, nor told as saved.
        QVERIFY(!missing.save());
        QCOMPARE(rowCount(table), 1);

        QVERIFY(Model::remove(id));
        // The row is already gone here: removing it again still counts as success.
        QVERIFY(Model::remove(id));
        QCOMPARE(rowCount(table), 0);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void recordLifecycles()
    {
        lifecycle<GlassModel>(QStringLiteral("glass"), &GlassModel::name);
        lifecycle<QuickDescModel>(QStringLiteral("quick_desc"), &QuickDescModel::desc);
        lifecycle<MaterialSpecModel>(QStringLiteral("material_spec"), &MaterialSpecModel::spec);
        lifecycle<ParamListModel>(QStringLiteral("param_list"), &ParamListModel::value_name);
        lifecycle<ParameterModel>(QStringLiteral("parameter"), &ParameterModel::pvalue);
    }

    void reservedColumnListed()
    {
        // `desc` is a reserved word: the list model must quote it.
        QSqlQuery(QStringLiteral("DELETE FROM `quick_desc`"));
        QuickDescModel record(-1);
        record.desc = QStringLiteral("开孔");
        QVERIFY(record.save());
        // The cast picks the constructor that takes a parent and makes a list model, not the one
        // that takes a record id.
        QuickDescModel list(static_cast<QObject*>(nullptr));
        QVERIFY(list.select());
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.data(list.index(0, list.fieldIndex("desc"))).toString(), QStringLiteral("开孔"));
        QCOMPARE(list.headerData(list.fieldIndex("desc"), Qt::Horizontal).toString(), QStringLiteral("描述"));
    }

    void specListKeepsOrderAndDuplicates()
    {
        QSqlQuery(QStringLiteral("DELETE FROM `material_spec`"));
        for (const char* spec : { "60", "", "60", "80" }) {
            MaterialSpecModel m(-1);
            m.spec = QString::fromUtf8(spec);
            QVERIFY(m.save());
        }
        QCOMPARE(MaterialSpecModel::specList(), (QStringList { "60", "", "60", "80" }));
    }

    void valuesByKey()
    {
        QSqlQuery(QStringLiteral("DELETE FROM `param_list`"));
        // Put into SQL as text, the fifth key would read 'lock' OR '1'='1' and match all six rows
        // instead of one.
        const QList<QPair<QString, QString>> rows { { "lock", "执手锁" }, { "lock", "执手锁" }, { "note", "加急" },
            { "", "无键" }, { "lock' OR '1'='1", "注入" }, { "payee", "张三" } };
        for (const auto& [key, value] : rows) {
            ParamListModel m(-1);
            m.key_name = key;
            m.value_name = value;
            QVERIFY(m.save());
        }
        QCOMPARE(ParamListModel::lockList(), (QStringList { "执手锁", "执手锁" }));
        QCOMPARE(ParamListModel::noteList(), QStringList { "加急" });
        QCOMPARE(ParamListModel::payeeList(), QStringList { "张三" });
        QVERIFY(ParamListModel::packageList().isEmpty());
        // A key is compared as a value, never as SQL.
        QCOMPARE(ParamListModel::values(QStringLiteral("lock' OR '1'='1")), QStringList { "注入" });
        // A null key finds the row stored with an empty one.
        QCOMPARE(ParamListModel::values(QString()), QStringList { "无键" });
        ParamListModel unset(-1);
        unset.value_name = QStringLiteral("未设键");
        QVERIFY(unset.save());
        // A record saved without setting its key is found under the empty key too, after the
        // earlier row.
        QCOMPARE(ParamListModel::values(QStringLiteral("")), (QStringList { "无键", "未设键" }));

        // The list model holds edits until they are submitted.
        ParamListModel list(static_cast<QObject*>(nullptr));
        QCOMPARE(list.editStrategy(), QSqlTableModel::OnManualSubmit);
        QCOMPARE(list.headerData(list.fieldIndex("value_name"), Qt::Horizontal).toString(), QStringLiteral("列表"));
    }
};

// Makes a QCoreApplication only, so no test here may create a widget.
QTEST_GUILESS_MAIN(TestLookupLists)
#include "tst_lookuplists.moc"
