/*
 * Drives DesignForm through its named child widgets against a test database and checks what the
 * widgets show and what the `design` table then holds. init() empties that table before each test,
 * and cleanup() requires DialogAnswer to be settled after it. Shell commands set through
 * ImageEditorLauncher::setEditorCommand() stand in for the image editor. The setter is static, so
 * each test that paints sets its own command before it clicks pbPaint. Questions and warnings are
 * modal, so their answers are arranged before the call that opens them.
 */
#include "designform.h"
#include "designmodel.h"
#include "designtest.h"
#include "imageeditorlauncher.h"
#include "programdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace DesignTest;

// The design properties form: saving, the tag that follows the name, pictures from files and
// from the image editor.
class TestDesignForm : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp;
    // Filled once in initTestCase(). At 20 x 30 magenta it differs from the 8 x 6 red picture a
    // design starts with, so equality with it shows that the editor's output arrived.
    QByteArray drawn;

    // Gives null when no child has both that type and that object name. The tests use the result
    // directly, so the names here must match those of the form's widgets.
    template <typename T> static T* child(QWidget* w, const char* name) { return w->findChild<T*>(name); }

    // A stand-in image editor that replaces the picture with the bytes of `drawn`.
    void useStandInEditor()
    {
        // A failed QVERIFY in a helper returns from the helper only; the calling test runs on,
        // though it is already marked as failed.
        const QString fixture = tmp.filePath("drawn.png");
        QFile f(fixture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(drawn);
        f.close();
        const QString script = tmp.filePath("editor.sh");
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // Here %1 is the path of the drawn picture, filled in now, and $1 is the script's first
        // argument when it runs, so the script overwrites the file it is handed.
        s.write(QString("#!/bin/sh\ncat '%1' > \"$1\"\n").arg(fixture).toUtf8());
        s.close();
        // The command names the script itself and not sh, so it cannot start without the execute
        // bit, which a newly written file lacks.
        s.setPermissions(s.permissions() | QFile::ExeOwner);
        ImageEditorLauncher::setEditorCommand({ script });
    }

    // Writes a PNG of exactly `size` bytes by adding zero bytes behind a complete small image. A
    // PNG reader stops at the end chunk, so the file still loads as a picture. `size` must not be
    // below the length of the plain image.
    QString fileOfSize(int size)
    {
        QByteArray bytes = png(Qt::yellow);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        const QString path = tmp.filePath(QString("size%1.png").arg(size));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        drawn = png(Qt::magenta, 20, 30);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clear("design"); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void saveNewDesign()
    {
        DesignForm form;
        form.setGroupAndPriority("门", 2.5);
        child<QLineEdit>(&form, "leName")->setText("平开门");
        child<QTextEdit>(&form, "teTag")->setPlainText("备注");
        // click() emits its signal at once and needs no visible window, so the save is over when
        // the next line reads result().
        child<QPushButton>(&form, "pbSave")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const QList<int> ids = DesignModel::getIdsByName("平开门");
        QCOMPARE(ids.size(), 1);
        DesignModel d(ids.first());
        QCOMPARE(d.group, QString("门"));
        QCOMPARE(d.priority, 2.5);
        QVERIFY(d.tag.contains("备注"));
    }

    void repeatedNameStaysOpen()
    {
        addDesign("甲", "G", 1);
        DesignForm form;
        child<QLineEdit>(&form, "leName")->setText("甲");
        child<QPushButton>(&form, "pbSave")->click();
        // A dialog's result is 0 until it ends, and QDialog::Rejected is 0 too; what matters is
        // that the save was not accepted.
        QCOMPARE(form.result(), 0);
        QCOMPARE(child<QLabel>(&form, "lStatus")->text(), QString("保存失败，该名称已经存在"));
        QCOMPARE(rowCount("design"), 1);
        // The same form is used again: a refused name must leave it able to save once the name is
        // changed, which gives the second row.
        child<QLineEdit>(&form, "leName")->setText("乙");
        child<QPushButton>(&form, "pbSave")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(rowCount("design"), 2);
    }

    void priorityField()
    {
        DesignForm form;
        QLineEdit* priority = child<QLineEdit>(&form, "lePriority");
        QString text = "abc";
        int pos = 0;
        // validate() takes both arguments by non-const reference, hence the two variables.
        QCOMPARE(priority->validator()->validate(text, pos), QValidator::Invalid);
        form.setGroupAndPriority("G", 1234567);
        // Seven digits are one more than the six significant digits QString::number() uses by
        // default, which would show 1.23457e+06.
        QCOMPARE(priority->text(), QString("1234567"));
        // A priority that does not read as shown stops the save, marked and named.
        priority->setText("1,5");
        child<QLineEdit>(&form, "leName")->setText("无排序");
        DialogScript dialogs;
        // The answer is set before the click because the dialog blocks inside click() until
        // something presses its button.
        dialogs.press("确定");
        child<QPushButton>(&form, "pbSave")->click();
        QVERIFY(dialogs.finish());
        QVERIFY2(dialogs.lastText().contains("“排序(从大到小)”不是数字:1,5"), qPrintable(dialogs.lastText()));
        QVERIFY(!priority->styleSheet().isEmpty());
        QCOMPARE(rowCount("design"), 0);
        // An empty field is different from an unreadable one: it is accepted and stored as 0.
        priority->clear();
        child<QLineEdit>(&form, "leName")->setText("无排序");
        child<QPushButton>(&form, "pbSave")->click();
        QCOMPARE(DesignModel(DesignModel::getIdsByName("无排序").first()).priority, 0.0);
    }

    void tagFollowsName()
    {
        DesignForm form;
        auto* name = child<QLineEdit>(&form, "leName");
        auto* tag = child<QTextEdit>(&form, "teTag");
        tag->setPlainText("old");
        // Key events raise textEdited as well as textChanged, as a user's typing does; setText()
        // would raise only the latter. cbAuto is not ticked yet, so the tag must stay as it is.
        QTest::keyClicks(name, "ab");
        QCOMPARE(tag->toPlainText(), QString("old"));
        child<QCheckBox>(&form, "cbAuto")->setChecked(true);
        name->clear();
        QTest::keyClicks(name, "ab");
        QCOMPARE(tag->toPlainText(), QString("ab"));
    }

    // A loaded priority survives a save unchanged, however many digits it has.
    void priorityKeptByUnchangedSave()
    {
        const int id = addDesign("丙", "窗", 1234567);
        DesignForm form;
        form.loadDesign(id);
        QCOMPARE(child<QLineEdit>(&form, "lePriority")->text(), QString("1234567"));
        // Had the field shown 1.23457e+06, this save would store 1234570 and the last check would
        // fail.
        child<QPushButton>(&form, "pbSave")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(DesignModel(id).priority, 1234567.0);
    }

    void loadExisting()
    {
        const int id = addDesign("乙", "窗", 3, png(Qt::red));
        DesignForm form;
        form.loadDesign(id);
        QCOMPARE(child<QLineEdit>(&form, "leName")->text(), QString("乙"));
        QCOMPARE(child<QComboBox>(&form, "cbGroup")->currentText(), QString("窗"));
        QCOMPARE(child<QLineEdit>(&form, "lePriority")->text(), QString("3"));
        // The picture's file name comes from the id and not from the design's name: id 7 shows as
        // 7.png.
        QCOMPARE(child<QLabel>(&form, "lFileName")->text(), QString("%1.png").arg(id));
        QVERIFY(!child<QPushButton>(&form, "pbPicturer")->icon().isNull());
    }

    // Pictures above 30 KB are taken with a warning.
    void pictureFileSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("warned");
        // The limit is 30 * 1024 = 30720 bytes and belongs to the quiet side; one byte more brings
        // the warning.
        QTest::newRow("30720 bytes") << 30720 << false;
        QTest::newRow("30721 bytes") << 30721 << true;
    }
    void pictureFileSize()
    {
        QFETCH(int, size);
        QFETCH(bool, warned);
        const QString path = fileOfSize(size);
        DesignForm form;
        // Must exist before loadPicFile(): the warning blocks that call, and the watcher's timer
        // fires in the dialog's own event loop to press 确定. Without a warning `texts` stays empty.
        ModalWatcher watcher("确定");
        form.loadPicFile(path);
        QCOMPARE(!watcher.texts.isEmpty(), warned);
        if (warned)
            QVERIFY(watcher.texts.first().contains("文件过大"));
        // Checked for both sizes: the warning does not refuse the picture, and the bytes are kept
        // as read, padding included, instead of being encoded again.
        QCOMPARE(form.record()->picture.size(), size);
    }

    // The image editor works on the cache file, started from the template when there is none;
    // its result becomes the picture, and a save drops the cache file.
    void editorRoundTrip()
    {
        useStandInEditor();
        const int id = addDesign("丙", "G", 1, png(Qt::red));
        // A file may already lie under this id, and the form would then not have to provide one
        // for the editor.
        QFile::remove(DesignModel::picFilePath(id));
        DesignForm form;
        form.loadDesign(id);
        child<QPushButton>(&form, "pbPaint")->click();
        QVERIFY(form.editor());
        QSignalSpy finished(form.editor(), &ImageEditorLauncher::finished);
        // wait() sees only signals emitted after it begins, so a signal the spy has already caught
        // is accepted first.
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(form.record()->picture, drawn);
        QVERIFY(child<QLabel>(&form, "lStatus")->text().isEmpty());
        child<QPushButton>(&form, "pbSave")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(DesignModel::loadPicture(id), drawn);
        QVERIFY(!QFile::exists(DesignModel::picFilePath(id)));
    }

    void editorThatCannotStart()
    {
        ImageEditorLauncher::setEditorCommand({ tmp.filePath("missing-editor") });
        DesignForm form;
        // The message must be there when click() returns, as the test runs no event loop before it
        // looks.
        child<QPushButton>(&form, "pbPaint")->click();
        QVERIFY(!child<QLabel>(&form, "lStatus")->text().isEmpty());
    }

    void closingEndsTheEditor()
    {
        // With sh -c the word after the script becomes $0, so "editor" fills that place and
        // further arguments start at $1. The sleep far outlasts the test, so an editor found
        // stopped was stopped by the form.
        ImageEditorLauncher::setEditorCommand({ "sh", "-c", "sleep 60", "editor" });
        DesignForm form;
        form.show();
        child<QPushButton>(&form, "pbPaint")->click();
        QVERIFY(form.editor()->isRunning());
        // Nothing was typed, so no question comes up and no answer is prepared.
        child<QPushButton>(&form, "pbCancel")->click();
        QVERIFY(!form.editor()->isRunning());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(rowCount("design"), 0);
    }

    // Saving while the image editor is open ends the form but not the drawing.
    void savingLeavesTheEditorRunning()
    {
        // An editor that stays open until the user (here: the file "done") ends it.
        const QString done = tmp.filePath("done");
        // If the file were there already, the loop would end at once and the editor could not
        // outlive the form.
        QFile::remove(done);
        ImageEditorLauncher::setEditorCommand(
            { "sh", "-c", QString("while [ ! -e '%1' ]; do sleep 0.05; done").arg(done), "editor" });
        // A QPointer turns null when its object is deleted, so it shows first that the launcher
        // outlives the form and later that it has been destroyed.
        QPointer<ImageEditorLauncher> launcher;
        {
            // The inner scope destroys the form before the checks that follow, so a launcher
            // deleted along with it would be noticed.
            DesignForm form;
            form.show();
            child<QLineEdit>(&form, "leName")->setText("画");
            child<QPushButton>(&form, "pbPaint")->click();
            launcher = form.editor();
            QVERIFY(launcher && launcher->isRunning());
            child<QPushButton>(&form, "pbSave")->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QVERIFY(launcher);
        QVERIFY(launcher->isRunning());
        // An empty file is enough, because the loop tests only for its existence, every 0.05
        // seconds.
        QFile flag(done);
        QVERIFY(flag.open(QIODevice::WriteOnly));
        flag.close();
        // Once the editor ends, nothing of it is left behind.
        QTRY_VERIFY_WITH_TIMEOUT(!launcher, 20000);
        // The row is counted after the editor has ended, so its late end must neither add a design
        // nor remove the saved one.
        QCOMPARE(rowCount("design", "`name` = '画'"), 1);
    }

    // Escape, 取消 and the close button ask before typed text is lost; an untouched form just closes.
    void leavingAsksWhenSomethingWasTyped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("close") << "close";
    }
    void leavingAsksWhenSomethingWasTyped()
    {
        QFETCH(QString, how);
        const int id = addDesign("戊", "G", 1, png(Qt::red));
        DesignForm form;
        form.loadDesign(id);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto leave = [&] {
            if (how == "escape")
                QTest::keyClick(&form, Qt::Key_Escape);
            else if (how == "cancel")
                child<QPushButton>(&form, "pbCancel")->click();
            else
                form.close();
        };
        QTest::keyClicks(child<QLineEdit>(&form, "leName"), "x");
        // Queued before leave(), which blocks while the question is open. 否 must keep both the
        // window and the typed text; the later 是 throws the text away.
        DialogAnswer::press("否(N)");
        leave();
        QVERIFY(DialogAnswer::lastText().contains("未保存"));
        QVERIFY(form.isVisible());
        QCOMPARE(child<QLineEdit>(&form, "leName")->text(), QString("戊x"));
        DialogAnswer::press("是(Y)");
        leave();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // Leaving with 是 discards the edit, so the table still has 戊 and not 戊x.
        QCOMPARE(DesignModel(id).name, QString("戊"));

        DesignForm untouched;
        untouched.loadDesign(id);
        untouched.show();
        QVERIFY(QTest::qWaitForWindowExposed(&untouched));
        QTest::keyClick(&untouched, Qt::Key_Escape);
        QVERIFY(!untouched.isVisible());
    }

    // A design deleted at another workstation while its form was open: the save says so and stays open.
    void savingADeletedDesignIsReported()
    {
        const int id = addDesign("己", "G", 1, png(Qt::red));
        DesignForm form;
        form.loadDesign(id);
        // Removed after loading, so the form still holds the id of a row that is gone.
        QVERIFY(DesignModel::remove(id));
        child<QLineEdit>(&form, "leName")->setText("己改");
        child<QPushButton>(&form, "pbSave")->click();
        QVERIFY(form.result() != int(QDialog::Accepted));
        QCOMPARE(child<QLabel>(&form, "lStatus")->text(), QString("保存失败，该加工样式已被删除"));
        QCOMPARE(child<QLineEdit>(&form, "leName")->text(), QString("己改"));
        // Zero rows show that the failed save did not insert the design anew.
        QCOMPARE(rowCount("design"), 0);
    }

    void clearPicture()
    {
        const int id = addDesign("丁", "G", 1, png(Qt::red));
        // Opening a file for writing does not create its directory, so the cache directory is made
        // first.
        QDir().mkpath(DesignModel::picCacheDir());
        QFile cache(DesignModel::picFilePath(id));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        DesignForm form;
        form.loadDesign(id);
        form.clearPic();
        // The cache file has to go with clearPic() itself, before any save; the stored picture is
        // looked at only after the save.
        QVERIFY(!QFile::exists(DesignModel::picFilePath(id)));
        child<QPushButton>(&form, "pbSave")->click();
        QVERIFY(DesignModel::loadPicture(id).isEmpty());
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included here, after the class
// definition it needs.
QTEST_MAIN(TestDesignForm)
#include "tst_designform.moc"
