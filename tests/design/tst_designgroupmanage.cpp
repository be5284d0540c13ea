/*
 * Exercises the DesignGroupManage panel and the DesignGroupView inside it on a group tree kept in
 * the `design_group` table. init() stores the same tree before each test, so a panel or view built
 * in the test starts from known groups. Edits live in the view's model until the panel saves or
 * the view is destroyed. Checks therefore read either the model, through outline(), or the table,
 * through storedText().
 */
#include "designgroupmanage.h"
#include "designgrouptable.h"
#include "designgroupview.h"
#include "designtest.h"
#include "treemodel.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace DesignTest;

// The group panel: editing states, the tree's commands, the groups a click hands on, and the
// save that writes only a changed tree.
class TestDesignGroupManage : public QObject {
    Q_OBJECT

private:
    static QString storedText() { return DesignGroupTable::toIndentedText(); }

    static void store(const QString& text)
    {
        clear("design_group");
        TreeModel m({ "   " }, text);
        // Adding a row and removing it again leaves the tree as the text gave it, but counts as an
        // edit and so marks the model modified before the save.
        m.insertRows(0, 1);
        m.removeRows(0, 1);
        QVERIFY(m.save());
    }

    // Walks depth first, each group directly followed by its sub-tree. The tree from init() gives
    // "A\n..A1\n..A2\n....A2a\nB\n".
    static QString outline(const QAbstractItemModel* m, const QModelIndex& parent = QModelIndex(), int depth = 0)
    {
        QString text;
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            text += QString(depth * 2, '.') + i.data().toString() + "\n";
            text += outline(m, i, depth + 1);
        }
        return text;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Four blanks make one level and three tabs follow each name, so A2a with its eight blanks
    // belongs to A2.
    void init() { store("A\t\t\t\n    A1\t\t\t\n    A2\t\t\t\n        A2a\t\t\t\nB\t\t\t"); }

    void editingStates()
    {
        DesignGroupManage panel;
        auto* edit = panel.findChild<QCheckBox*>("cbEdit");
        const QList<QToolButton*> buttons { panel.findChild<QToolButton*>("tbAddChild"),
            panel.findChild<QToolButton*>("tbAddRow"), panel.findChild<QToolButton*>("tbDelRow"),
            panel.findChild<QToolButton*>("tbSave") };
        auto* view = panel.findChild<DesignGroupView*>("groupView");
        for (QToolButton* b : buttons)
            QVERIFY(!b->isEnabled());
        QVERIFY(edit->isEnabled() && !edit->isChecked());
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        edit->click();
        for (QToolButton* b : buttons)
            QVERIFY(b->isEnabled());
        // The box locks itself while editing is on; the click on tbSave below is what leads back.
        QVERIFY(!edit->isEnabled() && edit->isChecked());
        QVERIFY(view->isEditable());
        // The last button is tbSave, so the order of the list above matters. Saving ends the
        // editing state even though nothing was changed.
        buttons.last()->click();
        QVERIFY(!view->isEditable());
        QVERIFY(edit->isEnabled() && !edit->isChecked());
    }

    void clickSendsGroupAndDirectChildren()
    {
        DesignGroupManage panel;
        auto* view = panel.findChild<DesignGroupView*>("groupView");
        QSignalSpy spy(&panel, &DesignGroupManage::groupsSelected);
        view->setCurrentIndex(view->model()->index(0, 0));
        panel.sendGroupsSelected();
        // A2a is missing because it is a grandchild of A. last() takes the newest signal, so
        // earlier ones do not disturb the check.
        QCOMPARE(spy.last().first().toStringList(), QStringList({ "A", "A1", "A2" }));
        view->setCurrentIndex(view->model()->index(1, 0));
        panel.sendGroupsSelected();
        QCOMPARE(spy.last().first().toStringList(), QStringList({ "B" }));
    }

    void treeCommands()
    {
        // Made on the heap without a parent, so that the test can delete it and then read what its
        // destruction stored.
        auto* view = new DesignGroupView;
        const QAbstractItemModel* m = view->model();
        // No current group: both add at the top; only a child becomes current.
        view->addRow();
        QCOMPARE(m->index(0, 0).data().toString(), QString("未命名"));
        QVERIFY(!view->currentIndex().isValid());
        view->addChild();
        QVERIFY(outline(m).startsWith("未命名\n未命名\nA\n"));
        QCOMPARE(view->currentIndex(), m->index(0, 0));
        // A child goes first under the current group.
        view->setCurrentIndex(m->index(2, 0));
        // Two new groups now stand above A, which makes A row 2 and B row 3.
        view->addChild();
        QCOMPARE(m->index(0, 0, m->index(2, 0)).data().toString(), QString("未命名"));
        // Deleting a group removes its sub-tree.
        view->setCurrentIndex(m->index(2, 0));
        view->delRow();
        QCOMPARE(outline(m), QString("未命名\n未命名\nB\n"));
        view->selectionModel()->clearCurrentIndex();
        // Without a current group nothing is deleted, and the three rows stay.
        view->delRow();
        QCOMPARE(m->rowCount(), 3);
        // The view stores its edits when it goes away.
        delete view;
        QCOMPARE(storedText(), QString("未命名\t\t\t\n未命名\t\t\t\nB\t\t\t"));
    }

    // An unchanged tree is never written back over what another workstation stored meanwhile.
    void unchangedTreeIsNotWritten()
    {
        {
            DesignGroupManage panel;
            // Stored after the panel has loaded its tree, so the panel holds older groups than the
            // table. A write by save() or by the panel's destruction at the end of this scope
            // would bring A and B back.
            store("Other\t\t\t");
            panel.findChild<QCheckBox*>("cbEdit")->click();
            panel.save();
        }
        QCOMPARE(storedText(), QString("Other\t\t\t"));
    }
};

QTEST_MAIN(TestDesignGroupManage)
#include "tst_designgroupmanage.moc"
