/*
 * Takes a group tree through its whole path: TreeModel saves it as rows of `design_group`,
 * DesignGroupTable turns the rows into indented text, and a new TreeModel reads that text back.
 * The tests compare the result at each of these stages. Others cover the modified mark, the
 * transaction a save relies on, and the bounds that TreeModel and GroupTreeItem keep. init()
 * empties the table before each test.
 */
#include "designgrouptable.h"
#include "designtest.h"
#include "grouptreeitem.h"
#include "transactionguard.h"
#include "treemodel.h"

#include <QSqlQuery>
#include <QtTest>

#include <optional>

using namespace DesignTest;

// The design group table, its text form and the editable tree saved back in one transaction.
class TestDesignGroups : public QObject {
    Q_OBJECT

private:
    // Three blanks, which a save stores as the first row, at level 0 with parent 0. names() and
    // firstName() return it, while the indented text leaves it out.
    const QString header = "   ";

    // The stored rows as "row_num,column_num,parent_row,name,level" in insertion order.
    QStringList storedRows()
    {
        QStringList rows;
        QSqlQuery q("SELECT `row_num`, `column_num`, `parent_row`, `name`, `level` FROM `design_group` ORDER BY `id`");
        while (q.next())
            rows << QString("%1,%2,%3,%4,%5")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toInt())
                        .arg(q.value(3).toString())
                        .arg(q.value(4).toInt());
        return rows;
    }

    // The tree as an outline: a line per node, two dots per level.
    static QString outline(const TreeModel& m, const QModelIndex& parent = QModelIndex(), int depth = 0)
    {
        QString text;
        for (int r = 0; r < m.rowCount(parent); ++r) {
            const QModelIndex i = m.index(r, 0, parent);
            text += QString(depth * 2, '.') + m.data(i, Qt::DisplayRole).toString() + "\n";
            text += outline(m, i, depth + 1);
        }
        return text;
    }

    // The example tree: A (A1, A2 (A2a)), B.
    static void buildExample(TreeModel* m)
    {
        m->insertRows(0, 2);
        m->setData(m->index(0, 0), "A");
        m->setData(m->index(1, 0), "B");
        // A plain QModelIndex holds only until rows move. This one is taken once both top rows
        // exist, and the later inserts happen beneath it, so it stays usable.
        const QModelIndex a = m->index(0, 0);
        m->insertRows(0, 2, a);
        m->setData(m->index(0, 0, a), "A1");
        m->setData(m->index(1, 0, a), "A2");
        const QModelIndex a2 = m->index(1, 0, a);
        m->insertRows(0, 1, a2);
        m->setData(m->index(0, 0, a2), "A2a");
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clear("design_group"); }

    void emptyTable()
    {
        // A table that was never saved to lacks even the header row, so names() is empty here,
        // unlike after the save of an empty tree.
        QCOMPARE(DesignGroupTable::toIndentedText(), QString());
        QVERIFY(DesignGroupTable::names().isEmpty());
        QCOMPARE(DesignGroupTable::firstName(), QString());
        TreeModel m({ header }, DesignGroupTable::toIndentedText());
        QCOMPARE(m.rowCount(), 0);
        // Filling the model from its text does not count as an edit.
        QVERIFY(!m.isModified());
    }

    void exampleSavedAndReloaded()
    {
        TreeModel m({ header }, QString());
        buildExample(&m);
        QVERIFY(m.isModified());
        QVERIFY(m.save());
        QVERIFY(!m.isModified());
        // Rows are numbered depth first from 1, and `parent_row` is the number of the parent's
        // row: A2 is row 4, so A2a gets parent 4 and level 3, while B returns to the header with
        // parent 1 and level 1.
        QCOMPARE(storedRows(),
            QStringList({ "1,1,0,   ,0", "2,1,1,A,1", "3,1,2,A1,2", "4,1,2,A2,2", "5,1,4,A2a,3", "6,1,1,B,1" }));
        // Level 1 has no indent and each further level adds four blanks, so A2a at level 3 gets
        // eight.
        QCOMPARE(DesignGroupTable::toIndentedText(),
            QString("A\t\t\t\n    A1\t\t\t\n    A2\t\t\t\n        A2a\t\t\t\nB\t\t\t"));
        QCOMPARE(DesignGroupTable::names(), QStringList({ header, "A", "A1", "A2", "A2a", "B" }));
        QCOMPARE(DesignGroupTable::firstName(), header);

        TreeModel back({ header }, DesignGroupTable::toIndentedText());
        QCOMPARE(outline(back), QString("A\n..A1\n..A2\n....A2a\nB\n"));
    }

    void emptyTreeStoresHeaderOnly()
    {
        TreeModel m({ header }, QString());
        // The model has no edits, yet save() writes the header row. Its text form is the same as
        // that of an empty table.
        QVERIFY(m.save());
        QCOMPARE(storedRows(), QStringList({ "1,1,0,   ,0" }));
        QCOMPARE(DesignGroupTable::toIndentedText(), QString());
    }

    // Blanks and tabs in names, as the text form turns them.
    void blanksInNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing blanks dropped") << QStringList { "A  ", "B" } << "A\nB\n";
        // The two blanks of the name are read as indent. Being deeper than the line before is
        // enough to become its child; a full four blanks are not needed.
        QTest::newRow("leading blanks indent under a childless group") << QStringList { "A", "  B" } << "A\n..B\n";
        QTest::newRow("empty name disappears") << QStringList { "A", "", "B" } << "A\nB\n";
        QTest::newRow("blank name disappears") << QStringList { "A", "   ", "B" } << "A\nB\n";
        // In the text form a tab ends the name, so only A comes back.
        QTest::newRow("tab keeps the first piece") << QStringList { "A\tB", "C" } << "A\nC\n";
        // Names are not keys: two equal ones stay two groups.
        QTest::newRow("same name twice") << QStringList { "A", "A" } << "A\nA\n";
        // A quote and a backslash have a meaning inside SQL string literals, and the second name
        // lies outside ASCII; both must come back unchanged.
        QTest::newRow("quote and backslash") << QStringList { "o'q\\", "门窗" } << "o'q\\\n门窗\n";
    }
    void blanksInNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        TreeModel m({ header }, QString());
        m.insertRows(0, names.size());
        for (int i = 0; i < names.size(); ++i)
            m.setData(m.index(i, 0), names.at(i));
        QVERIFY(m.save());
        TreeModel back({ header }, DesignGroupTable::toIndentedText());
        QCOMPARE(outline(back), expected);
    }

    // Sub-groups of a blank group move to the group before it by the indentation rule.
    void childrenOfVanishedGroup()
    {
        TreeModel m({ header }, QString());
        m.insertRows(0, 2);
        m.setData(m.index(0, 0), "A");
        m.setData(m.index(1, 0), "");
        m.insertRows(0, 1, m.index(1, 0));
        m.setData(m.index(0, 0, m.index(1, 0)), "orphan");
        // The orphan is written at level 2, with four blanks. Its blank parent disappears on
        // reading, so the nearest line with less indent is A.
        QVERIFY(m.save());
        TreeModel back({ header }, DesignGroupTable::toIndentedText());
        QCOMPARE(outline(back), QString("A\n..orphan\n"));
    }

    // Only edits mark the tree; an unchanged value does not.
    void modifiedMark()
    {
        TreeModel m({ header }, "A\t\t\t\nB\t\t\t");
        QVERIFY(!m.isModified());
        // Setting an equal value still returns true, so the return value does not tell whether
        // anything changed.
        QVERIFY(m.setData(m.index(0, 0), "A"));
        QVERIFY(!m.isModified());
        // Writing through the display role is refused.
        QVERIFY(!m.setData(m.index(0, 0), "x", Qt::DisplayRole));
        QVERIFY(!m.isModified());
        // The tree has only rows 0 and 1; a refused removal must not mark it.
        QVERIFY(!m.removeRows(5, 1));
        QVERIFY(!m.isModified());
        QVERIFY(m.removeRows(1, 1));
        QVERIFY(m.isModified());
    }

    // A save that fails half-way leaves the table as it was.
    void failedSaveRollsBack()
    {
        TreeModel first({ header }, QString());
        buildExample(&first);
        QVERIFY(first.save());
        // The example tree gives the failing save something to lose: without stored rows, a lost
        // table would look the same as an untouched one.
        const QStringList before = storedRows();

        TreeModel m({ header }, QString());
        m.insertRows(0, 2);
        m.setData(m.index(0, 0), "ok");
        m.setData(m.index(1, 0), QString(200, QChar(0x95e8))); // longer than the name column
        QVERIFY(!m.save());
        // The mark stays after a failure, so the edits still count as unsaved.
        QVERIFY(m.isModified());
        QCOMPARE(storedRows(), before);
    }

    // The table's transaction: what it wrote stays after its commit and is gone after its rollback; begun
    // inside a caller's transaction it joins it, so the caller's rollback takes its committed rows back
    // too (nothing commits the caller's work halfway).
    void tableTransaction_data()
    {
        QTest::addColumn<bool>("outer");
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("outerCommit");
        QTest::addColumn<QStringList>("rows");
        const QStringList before { "1,1,0,old,0" };
        const QStringList after { "1,1,0,new,0" };
        // Without an outer transaction the third flag has no effect.
        QTest::newRow("committed") << false << true << false << after;
        QTest::newRow("rolled back") << false << false << false << before;
        QTest::newRow("inside a committed caller") << true << true << true << after;
        QTest::newRow("inside a caller rolled back") << true << true << false << before;
        // A rollback inside also spoils the caller's transaction: its commit() is expected to
        // return false, the value of `commit` in this row, and the old row remains.
        QTest::newRow("rolled back inside a caller") << true << false << true << before;
    }
    void tableTransaction()
    {
        QFETCH(bool, outer);
        QFETCH(bool, commit);
        QFETCH(bool, outerCommit);
        QFETCH(QStringList, rows);
        // Inserted before any transaction begins, so no rollback below can take this row away.
        QVERIFY(DesignGroupTable::insertRow(1, 1, 0, "old", 0));
        // The optional lets the guard exist only in the rows that need it. It is built before
        // beginTransaction(), which makes it the outer of the two.
        std::optional<TransactionGuard> caller;
        if (outer)
            caller.emplace();
        QVERIFY(DesignGroupTable::beginTransaction());
        QVERIFY(DesignGroupTable::deleteAll());
        QVERIFY(DesignGroupTable::insertRow(1, 1, 0, "new", 0));
        if (commit)
            QVERIFY(DesignGroupTable::commit());
        else
            QVERIFY(DesignGroupTable::rollback());
        if (caller) {
            if (outerCommit)
                QCOMPARE(caller->commit(), commit);
            else
                caller->rollback();
        }
        QCOMPARE(storedRows(), rows);
        // Every transaction begun here has ended.
        QVERIFY(!DesignGroupTable::commit());
        // Both calls return false when nothing is open; a begin left without its end would let one
        // of them succeed.
        QVERIFY(!DesignGroupTable::rollback());
    }

    void modelOperations()
    {
        TreeModel m({ header }, "A\t\t\t\n    A1\t\t\t");
        QCOMPARE(m.columnCount(), 1);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), header);
        const QModelIndex a = m.index(0, 0);
        const QModelIndex a1 = m.index(0, 0, a);
        QCOMPARE(m.parent(a1), a);
        QVERIFY(!m.parent(a).isValid());
        // Children hang under column 0 only, so an index in column 1 has none.
        QVERIFY(!m.index(0, 0, m.index(0, 1)).isValid());
        QCOMPARE(m.flags(QModelIndex()), Qt::NoItemFlags);
        QVERIFY(m.flags(a) & Qt::ItemIsEditable);
        QVERIFY(m.insertColumns(1, 1));
        QCOMPARE(m.columnCount(), 2);
        // The new column reaches nested groups too: this sets the second column of A1.
        QVERIFY(m.setData(m.index(0, 1, a), "second"));
        // Taking away both columns leaves the tree without rows as well.
        QVERIFY(m.removeColumns(0, 2));
        QCOMPARE(m.rowCount(), 0);

        GroupTreeItem item({ "x" });
        // Children may be inserted at positions from 0 up to the current count. The item has none
        // yet, so -1 and 1 are refused and 0 is accepted.
        QVERIFY(!item.insertChildren(-1, 1, 1));
        QVERIFY(!item.insertChildren(1, 1, 1));
        QVERIFY(item.insertChildren(0, 2, 1));
        // With two children, removing two from position 1 would reach past the end; the call is
        // refused as a whole, and both are still there for the next check.
        QVERIFY(!item.removeChildren(1, 2));
        QCOMPARE(item.child(1)->childNumber(), 1);
        QVERIFY(!item.child(2));
        // The item has a single column, so writing column 1 fails and reading column 3 gives an
        // invalid QVariant.
        QVERIFY(!item.setData(1, "no"));
        QVERIFY(!item.data(3).isValid());
    }
};

QTEST_MAIN(TestDesignGroups)
#include "tst_designgroups.moc"
