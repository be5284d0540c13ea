/*
 * Exercises the picture grid, the chooser and the picture form over the real pic_list table, with
 * modal dialogs answered by prepared handlers. Rows mostly go in through addPic, a widget is then
 * built on them, and the outcome is read back from the widget, its signals and the table. The
 * table is emptied before each test and data row, so row counts can be compared as absolute
 * numbers. Answers to dialogs are arranged ahead of the call that opens them, since that call does
 * not return until the dialog is dealt with.
 */
#include "designtest.h"
#include "imageeditorlauncher.h"
#include "localsetting.h"
#include "piclistdlg.h"
#include "piclistform.h"
#include "piclistmodel.h"
#include "piclistview.h"
#include "programdir.h"

#include <QColorDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace DesignTest;

// The picture library chooser, its grid and the picture form.
class TestPicListViews : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp;

    // Saves a row through the model and returns its new id, or -1 when the save fails. Without
    // data the row gets an empty picture.
    int addPic(const QString& name, const QByteArray& data = QByteArray())
    {
        PicListModel p(-1);
        p.name = name;
        p.pic_data = data;
        return p.save() ? p.id : -1;
    }

    // Writes an executable shell script into the temporary directory and returns its path, or an
    // empty string if the file cannot be opened. The file is closed before it is used, so its
    // content is flushed by the time it is run.
    QString writeScript(const QString& name, const QString& body)
    {
        const QString path = tmp.filePath(name);
        QFile s(path);
        if (!s.open(QIODevice::WriteOnly))
            return QString();
        s.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        s.close();
        s.setPermissions(s.permissions() | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clear("pic_list"); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void itemsCarryTheirIds()
    {
        const int a = addPic("内开左", png(Qt::red));
        // The bytes "xyz" decode to no image: the row is still listed and can be chosen by its id,
        // but its icon is null.
        const int b = addPic("not a picture", "xyz");
        PicListView view;
        QCOMPARE(view.count(), 2);
        QCOMPARE(view.item(0)->toolTip(), QString::number(a));
        QCOMPARE(view.item(0)->text(), QString("内开左"));
        QVERIFY(!view.item(0)->icon().isNull());
        QCOMPARE(PicListView::idOf(view.item(1)), b);
        QVERIFY(view.item(1)->icon().isNull());
        QSignalSpy chosen(&view, &PicListView::openWaySelected);
        view.selectPic(view.item(1));
        QCOMPARE(chosen.last().first().toInt(), b);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("empty selects all") << "" << QStringList { "Left", "right", "xLEFTx" };
        QTest::newRow("case and position ignored") << "left" << QStringList { "Left", "xLEFTx" };
        QTest::newRow("nothing") << "zzz" << QStringList {};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, selected);
        for (const char* n : { "Left", "xLEFTx", "right" })
            addPic(n);
        PicListView view;
        // Selects "right" beforehand, so the search must replace the old selection and not add to
        // it: for "left" only "Left" and "xLEFTx" may remain.
        view.item(2)->setSelected(true);
        view.search(text);
        QStringList names;
        for (QListWidgetItem* i : view.selectedItems())
            names << i->text();
        // The expected lists are written in this sorted order, so the order in which the view
        // reports its selection does not matter.
        names.sort();
        QCOMPARE(names, selected);
    }

    void deleteAsksWithTheCount()
    {
        addPic("a");
        addPic("b");
        PicListView view;
        {
            // The question is asked even with nothing selected, and then names a count of 0.
            ModalWatcher watcher("否(N)");
            view.del();
            QCOMPARE(watcher.texts.value(0), QString("确实要删除这0个图片吗"));
        }
        view.item(0)->setSelected(true);
        view.item(1)->setSelected(true);
        {
            ModalWatcher watcher("是(Y)");
            view.del();
            QVERIFY(watcher.texts.value(0).contains("确实要删除这2个图片吗"));
        }
        QCOMPARE(view.count(), 0);
        QCOMPARE(rowCount("pic_list"), 0);
    }

    // A cancelled colour dialog keeps the stored colour.
    void backgroundColour()
    {
        LocalSetting::setPicListBgColor(QColor(1, 2, 3));
        PicListView view;
        QCOMPARE(view.viewport()->styleSheet(), QString("background-color: rgb(1, 2, 3);"));
        // Rejecting the dialog must leave the setting at 1, 2, 3; the second round accepts 10, 20,
        // 30 and expects both the setting and the viewport's style sheet to follow.
        DialogAnswer::handleNext<QColorDialog>([](QColorDialog* d) { d->reject(); });
        view.changeBgColor();
        QCOMPARE(LocalSetting::getPicListBgColor(), QColor(1, 2, 3));
        DialogAnswer::handleNext<QColorDialog>([](QColorDialog* d) {
            d->setCurrentColor(QColor(10, 20, 30));
            d->accept();
        });
        view.changeBgColor();
        QCOMPARE(LocalSetting::getPicListBgColor(), QColor(10, 20, 30));
        QCOMPARE(view.viewport()->styleSheet(), QString("background-color: rgb(10, 20, 30);"));
    }

    void chooserTakesStoredBytes()
    {
        const int id = addPic("开向", png(Qt::blue));
        PicListDlg dlg;
        // Only the id is handed over; the name and the picture bytes that come back are those of
        // the stored row.
        dlg.doSelected(id);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.picId, id);
        QCOMPARE(dlg.picName, QString("开向"));
        QCOMPARE(dlg.picData, png(Qt::blue));
    }

    void formNeedsAName()
    {
        PicListForm form;
        form.loadPicFile(QFINDTESTDATA("tst_piclistviews.cpp")); // any readable file
        form.findChild<QPushButton*>("pbSave")->click();
        // The result of a dialog that has not finished is 0 as well, so this says only that the
        // form was not accepted; the row count shows that nothing was stored.
        QCOMPARE(form.result(), 0);
        QCOMPARE(rowCount("pic_list"), 0);
        form.findChild<QLineEdit*>("leName")->setText("新图");
        form.findChild<QPushButton*>("pbSave")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(PicListModel(form.picId).name, QString("新图"));
    }

    // The editor on a new picture stores it first (to name the working file); every way of
    // leaving without saving removes that row again.
    void editorOnNewPicture_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close") << "close";
        QTest::newRow("save") << "save";
    }
    void editorOnNewPicture()
    {
        QFETCH(QString, how);
        const QByteArray drawn = png(Qt::cyan, 30, 10);
        const QString fixture = tmp.filePath("drawn.png");
        QFile f(fixture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(drawn);
        f.close();
        ImageEditorLauncher::setEditorCommand({ writeScript("edit.sh", QString("cat '%1' > \"$1\"").arg(fixture)) });

        PicListForm form;
        form.show();
        form.findChild<QLineEdit*>("leName")->setText("typed");
        form.findChild<QToolButton*>("tbMspaint")->click();
        QCOMPARE(rowCount("pic_list"), 1);
        // The row exists as soon as the editor is started, but the typed name is not in it yet:
        // name is NULL until the form itself is saved.
        QCOMPARE(rowCount("pic_list", "`name` IS NULL"), 1);
        const int id = form.record()->id;
        QCOMPARE(form.record()->cacheFile(), programDir() + QString("/design/pic_list/%1.png").arg(id));
        QSignalSpy finished(form.editor(), &ImageEditorLauncher::finished);
        // Runs the event loop for up to 10 seconds until the script has ended; only then does the
        // record hold the picture it wrote.
        QVERIFY(finished.wait(10000));
        QCOMPARE(form.record()->pic_data, drawn);

        // The typed name is asked about first, whichever way the form is left unsaved.
        if (how != "save")
            DialogAnswer::press(QStringLiteral("是(Y)"));
        if (how == "cancel")
            form.findChild<QPushButton*>("pbCancel")->click();
        else if (how == "escape")
            QTest::keyClick(&form, Qt::Key_Escape);
        else if (how == "close")
            form.close();
        else
            form.findChild<QPushButton*>("pbSave")->click();
        if (how == "save") {
            // Saving completes the row made for the editor and adds no second one: the count stays
            // 1, and the id noted earlier now carries the name and the drawn bytes.
            QCOMPARE(rowCount("pic_list"), 1);
            PicListModel stored(id);
            QCOMPARE(stored.name, QString("typed"));
            QCOMPARE(stored.pic_data, drawn);
        } else {
            QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("未保存")));
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QCOMPARE(rowCount("pic_list"), 0);
        }
    }

    // A picture deleted at another workstation while its form was open: the save says so and stays open.
    void savingADeletedPictureIsReported()
    {
        const int id = addPic("删", png(Qt::red));
        PicListForm form;
        form.load(id);
        // Removes the row straight through the model while the form still holds its loaded copy,
        // which is how a deletion elsewhere looks to the form.
        QVERIFY(PicListModel::remove(id));
        form.findChild<QLineEdit*>("leName")->setText("删改");
        DialogAnswer::press("确定");
        form.findChild<QPushButton*>("pbSave")->click();
        QCOMPARE(DialogAnswer::lastText().contains("保存失败，该图片已被删除"), true);
        QVERIFY(form.result() != int(QDialog::Accepted));
        // The typed name must survive the refusal, and the row count below shows that the save did
        // not insert the picture anew.
        QCOMPARE(form.findChild<QLineEdit*>("leName")->text(), QString("删改"));
        QCOMPARE(rowCount("pic_list"), 0);
    }

    // Cancelling an edit keeps the stored row.
    void cancelledEditKeepsRow()
    {
        const int id = addPic("keep", png(Qt::red));
        PicListForm form;
        form.load(id);
        form.findChild<QLineEdit*>("leName")->setText("changed");
        // Cancelling removes only a row the form itself created for the editor; a row that was
        // loaded has to stay, with its old name.
        form.findChild<QPushButton*>("pbCancel")->click();
        QCOMPARE(PicListModel(id).name, QString("keep"));
    }
};

QTEST_MAIN(TestPicListViews)
#include "tst_piclistviews.moc"
