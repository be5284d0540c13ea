/*
 * Checks column captions kept in a second table, named after the first with "_label" added, and
 * the captions of single labels kept in the xlabel table. The tables are created once in
 * initTestCase; most cases refill part_label through resetCaptions before giving a model its
 * table, so that the captions start out known. Renames go through setHeaderData, after which both
 * sides are compared: the header the model shows and, through captionRows, the text the database
 * holds. The label case queues its answers before it calls reName, because the rename dialog is
 * answered while that call runs.
 */
#include "testsupport.h"
#include "xlabel.h"
#include "xsqltabelmodel.h"


#include <QInputDialog>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

using TestSupport::exec;

// Gives each caption row as one string, such as "名称|备注|数量", so that a single comparison also
// catches a change to a neighbouring column or a row too many.
QStringList captionRows()
{
    QStringList rows;
    QSqlQuery q(QStringLiteral("SELECT name, note, qty FROM part_label ORDER BY id"));
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                + q.value(2).toString();
    return rows;
}

// A caption table of the given number of rows, all alike.
void resetCaptions(int rows)
{
    // QVERIFY in a helper returns from the helper alone: the failure is recorded, but the calling
    // case goes on.
    QVERIFY(exec(QStringLiteral("DELETE FROM part_label")));
    for (int i = 0; i < rows; ++i)
        QVERIFY(exec(QStringLiteral("INSERT INTO part_label (name, note, qty) VALUES ('名称', '备注', '数量')")));
}

// Queues the answer to one rename dialog. The text is captured by value because the handler runs
// after this function has returned.
void answerInput(DialogScript& script, const QString& text)
{
    script.then([text](QWidget* w) {
        // The cast gives null for a window of another type, which stops the handler before it
        // touches the wrong widget.
        auto* input = qobject_cast<QInputDialog*>(w);
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QStringLiteral("重命名"));
        QCOMPARE(input->labelText(), QStringLiteral("名称:"));
        input->setTextValue(text);
        input->accept();
    });
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot ending in _data feeds the slot
// of the same name once for each of its rows.
class TestTableModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip every case, so no case runs without its tables.
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(exec(QStringLiteral("CREATE TABLE part (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(64), "
                                    "note VARCHAR(64), qty INT)")));
        QVERIFY(exec(QStringLiteral("CREATE TABLE part_label (id INT AUTO_INCREMENT PRIMARY KEY, "
                                    "name VARCHAR(255), note VARCHAR(255), qty VARCHAR(255))")));
        // A caption table with fewer columns than its table.
        QVERIFY(exec(QStringLiteral("CREATE TABLE wide (id INT AUTO_INCREMENT PRIMARY KEY, a INT, b INT)")));
        // Column b, number 2 of wide, is the one left without a caption.
        QVERIFY(exec(QStringLiteral("CREATE TABLE wide_label (id INT AUTO_INCREMENT PRIMARY KEY, a VARCHAR(64))")));
        QVERIFY(exec(QStringLiteral("INSERT INTO wide_label (a) VALUES ('甲')")));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void readsCaptionsFromFirstRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("expected");
        // Without a caption row the header falls back to the field name.
        QTest::newRow("empty caption table") << 0 << QStringLiteral("note");
        QTest::newRow("one row") << 1 << QStringLiteral("备注");
        QTest::newRow("two rows") << 2 << QStringLiteral("备注");
    }
    void readsCaptionsFromFirstRow()
    {
        QFETCH(int, rows);
        QFETCH(QString, expected);
        resetCaptions(rows);
        XSqlTabelModel model;
        // Naming the table is enough to have the captions; no case here calls select().
        model.setTable(QStringLiteral("part"));
        // Column 2 is note, as id counts as column 0.
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), expected);
        // The vertical header and other roles are the plain model's.
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
    }

    void renameWritesEveryRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("shown");
        // The rename has no row to write to, so the header afterwards still shows the field name
        // and not the text just passed in.
        QTest::newRow("empty caption table") << 0 << QStringLiteral("note");
        QTest::newRow("one row") << 1 << QStringLiteral("新备注");
        QTest::newRow("two rows") << 2 << QStringLiteral("新备注");
    }
    void renameWritesEveryRow()
    {
        QFETCH(int, rows);
        QFETCH(QString, shown);
        resetCaptions(rows);
        XSqlTabelModel model;
        model.setTable(QStringLiteral("part"));
        // The spy is made after setTable, so that header signals sent while the table is set don't
        // count.
        QSignalSpy changed(&model, &QAbstractItemModel::headerDataChanged);
        // An update matching no row still counts as success.
        QVERIFY(model.setHeaderData(2, Qt::Horizontal, QStringLiteral("新备注")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), shown);
        // This list holds the text as many times as there are rows: none for 0, two equal strings
        // for 2.
        QCOMPARE(captionRows(), QStringList(rows, QStringLiteral("名称|新备注|数量")));
    }

    void renameStoresTextUnchanged_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("quotes") << QStringLiteral("it's \"x\"");
        // The text itself is a\b\\c\' and tests single and doubled backslashes and one before a
        // quote. MySQL by default reads a backslash in a literal as an escape, which would change
        // the stored text.
        QTest::newRow("backslashes") << QStringLiteral("a\\b\\\\c\\'");
        QTest::newRow("chinese") << QStringLiteral("门窗规格（毫米）");
        // Pasted between quotes, this would end the literal early and set the name column too. The
        // comparison of the whole row shows that name keeps its caption.
        QTest::newRow("injection") << QStringLiteral("x', name='hacked");
        QTest::newRow("statement") << QStringLiteral("'; DROP TABLE part; --");
    }
    void renameStoresTextUnchanged()
    {
        QFETCH(QString, caption);
        resetCaptions(1);
        XSqlTabelModel model;
        model.setTable(QStringLiteral("part"));
        QVERIFY(model.setHeaderData(2, Qt::Horizontal, caption));
        QCOMPARE(captionRows(), QStringList { QStringLiteral("名称|") + caption + QStringLiteral("|数量") });
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), caption);
        // The count only runs if the part table still exists, which matters for the DROP TABLE
        // text.
        QVERIFY(QSqlQuery().exec(QStringLiteral("SELECT COUNT(*) FROM part")));
    }

    void otherRolesAndOrientations()
    {
        resetCaptions(1);
        XSqlTabelModel model;
        model.setTable(QStringLiteral("part"));
        QSignalSpy changed(&model, &QAbstractItemModel::headerDataChanged);
        // Without a role the call uses Qt::EditRole, which writes to the caption table.
        // Qt::DisplayRole also succeeds and signals, but leaves the stored captions alone, as the
        // last comparison shows.
        QVERIFY(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("别的"), Qt::DisplayRole));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!model.setHeaderData(1, Qt::Vertical, QStringLiteral("别的")));
        QVERIFY(!model.setHeaderData(-1, Qt::Horizontal, QStringLiteral("别的")));
        // The two refused calls must not have signalled, so the count is still that of the first
        // call.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(captionRows(), QStringList { QStringLiteral("名称|备注|数量") });
    }

    void backquotedTableName()
    {
        resetCaptions(1);
        XSqlTabelModel model;
        // The quotes belong to the SQL name only; the caption table's name is formed without them.
        model.setTable(QStringLiteral("`part`"));
        QCOMPARE(model.labelTableName(), QStringLiteral("part_label"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
        QVERIFY(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("品名")));
        QCOMPARE(captionRows(), QStringList { QStringLiteral("品名|备注|数量") });
    }

    void columnsPastTheCaptionTable()
    {
        XSqlTabelModel model;
        model.setTable(QStringLiteral("wide"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("甲"));
        const QVariant past = model.headerData(2, Qt::Horizontal);
        // The caption table exists but has no such column, so the header is empty here and does
        // not fall back to the field name b.
        QVERIFY(past.toString().isEmpty());
        QVERIFY(!model.setHeaderData(2, Qt::Horizontal, QStringLiteral("乙")));
    }

    void missingCaptionTable()
    {
        QVERIFY(exec(QStringLiteral("CREATE TABLE IF NOT EXISTS lonely (id INT AUTO_INCREMENT PRIMARY KEY, x INT)")));
        XSqlTabelModel model;
        model.setTable(QStringLiteral("lonely"));
        // With no caption table at all the field name is shown, and renaming reports failure.
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("x"));
        QVERIFY(!model.setHeaderData(1, Qt::Horizontal, QStringLiteral("横")));
    }

    void labelLoadsAndRenames()
    {
        QVERIFY(exec(QStringLiteral("DELETE FROM xlabel")));
        QVERIFY(exec(QStringLiteral("INSERT INTO xlabel (object_name, label) VALUES ('lbCustomer', '客户')")));
        QWidget window;
        // Designer forms set the object name after construction.
        auto* label = new XLabel(&window);
        label->setText(QStringLiteral("原文"));
        // Setting the name looks up the caption, which then replaces the text set before.
        label->setObjectName(QStringLiteral("lbCustomer"));
        QCOMPARE(label->text(), QStringLiteral("客户"));

        DialogScript script;
        answerInput(script, QStringLiteral("客户名称 'A'"));
        // The call returns once the queued answer has been given, so the new text can be checked
        // at once.
        label->reName();
        QCOMPARE(label->text(), QStringLiteral("客户名称 'A'"));

        auto* fresh = new XLabel(&window);
        fresh->setObjectName(QStringLiteral("lbNew"));
        QCOMPARE(fresh->text(), QString());
        answerInput(script, QStringLiteral("新标签"));
        // No row exists for lbNew yet, so this rename has to add one, while the rename of
        // lbCustomer changed the row already there.
        fresh->reName();

        QSqlQuery q(QStringLiteral("SELECT object_name, label FROM xlabel ORDER BY object_name"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        QCOMPARE(rows, (QStringList { QStringLiteral("lbCustomer=客户名称 'A'"), QStringLiteral("lbNew=新标签") }));

        // An empty answer changes nothing.
        answerInput(script, QString());
        fresh->reName();
        QCOMPARE(fresh->text(), QStringLiteral("新标签"));
        QCOMPARE(script.unexpected(), 0);
    }
};

QTEST_MAIN(TestTableModel)
#include "tst_tablemodel.moc"
