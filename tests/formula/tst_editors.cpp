/*
 * Drives the editing widgets on their own, without a database: highlighting, completion, the
 * questions asked on closing, import and export, and the error dialog. Highlighting is judged by
 * colour, with formatAt picking the format of one character and lookOf naming it. File and message
 * dialogs are answered by handlers installed before the call that opens them. The question about
 * unsaved text comes only after close() has returned, so those tests wait for settled() before
 * they check anything. Several slots are called by name through QMetaObject, so a renamed slot
 * shows up as a failed test and not as a build error.
 */
#include "codeeditor.h"
#include "formulaeditor.h"
#include "highlighter.h"
#include "scriptdebugdlg.h"
#include "testsupport.h"
#include "textedit.h"
#include "veleditor.h"
#include "xquestiondlg.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {
// The format the highlighter gave the character at pos of block blockNo (empty when none).
QTextCharFormat formatAt(QTextDocument* doc, int blockNo, int pos)
{
    // A QSyntaxHighlighter keeps its formats in the block's layout and not in the document's
    // character formats, so they are read from there. Where ranges overlap, the last one wins.
    QTextCharFormat result;
    const QTextBlock block = doc->findBlockByNumber(blockNo);
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (pos >= r.start && pos < r.start + r.length)
            result = r.format;
    return result;
}

// The looks that the tests tell apart; Plain also stands for a colour that lookOf does not know.
enum Look { Plain, Keyword, Function, Comment, Quote, Comma };

Look lookOf(const QTextCharFormat& f)
{
    const QColor c = f.foreground().color();
    // Without this property foreground() returns a default brush, whose colour says nothing about
    // the highlighter.
    if (!f.hasProperty(QTextFormat::ForegroundBrush))
        return Plain;
    if (c == QColor(0, 0, 128) && f.fontWeight() == QFont::Bold)
        return Keyword;
    if (c == QColor(0, 0, 255) && f.fontItalic())
        return Function;
    if (c == QColor(255, 0, 0))
        return Comment;
    if (c == QColor(0, 128, 0))
        return Quote;
    if (c == QColor(255, 0, 255))
        return Comma;
    return Plain;
}

// Runs fn on the next modal file dialog: picks the file and accepts.
void chooseFile(const QString& path)
{
    DialogAnswer::handleNext<QFileDialog>([path](QFileDialog* dlg) {
        // The whole path in the name field, whatever folder the dialog shows.
        dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dlg, "accept");
    });
}
}

// Lets Look be a column type for addColumn and QFETCH. It must stand outside every namespace.
Q_DECLARE_METATYPE(Look)

class TestEditors : public QObject {
    Q_OBJECT
private slots:
    void highlighter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("pos");
        QTest::addColumn<Look>("look");
        // The keyword 输出型材 fills positions 0 to 3, so position 3 checks that its last character is
        // still coloured.
        QTest::newRow("keyword at a word start") << "输出型材('框', 1)" << 0 << 3 << Keyword;
        QTest::newRow("keyword inside a Chinese word") << "门输出" << 0 << 1 << Plain;
        QTest::newRow("keyword after a blank") << "门 输出" << 0 << 2 << Keyword;
        // The call rule wins over the keyword rule when a parenthesis follows the word.
        QTest::newRow("if before a parenthesis is a call") << "if(x)" << 0 << 0 << Function;
        // Position 10 is 如, the first character after "// "; a keyword inside a comment must keep
        // the comment colour.
        QTest::newRow("keyword inside a comment") << "x = 1; // 如果 a" << 0 << 10 << Comment;
        QTest::newRow("quoted text") << "a = \"门洞\";" << 0 << 5 << Quote;
        // Position 2 is the full-width comma, which keeps its own colour even within quotes.
        QTest::newRow("full-width comma inside quotes") << "\"a，b\"" << 0 << 2 << Comma;
        QTest::newRow("ascii comma") << "f(a, b)" << 0 << 3 << Comma;
        QTest::newRow("slash star slash closes at once") << "/*/ x" << 0 << 4 << Plain;
        // The comment has to carry over from block 0 into block 1. The next row closes it there,
        // and 如果 at position 3 is a keyword again.
        QTest::newRow("unclosed comment runs on") << "/* a\n如果 b" << 1 << 0 << Comment;
        QTest::newRow("closed comment ends") << "/* a\n*/ 如果" << 1 << 3 << Keyword;
        QTest::newRow("class name") << "QString s" << 0 << 1 << Keyword;
    }
    void highlighter()
    {
        QFETCH(QString, text);
        QFETCH(int, block);
        QFETCH(int, pos);
        QFETCH(Look, look);
        QTextDocument doc;
        doc.setPlainText(text);
        Highlighter highlighter(&doc);
        // A new highlighter does its first pass later from the event loop; this call formats the
        // document at once.
        highlighter.rehighlight();
        const QTextCharFormat f = formatAt(&doc, block, pos);
        // Class names are purple, which lookOf would report as Plain, so the row whose text starts
        // with Q is compared by its colour directly.
        if (look == Keyword && text.startsWith(QLatin1Char('Q')))
            QCOMPARE(f.foreground().color(), QColor(128, 0, 128));
        else
            QCOMPARE(lookOf(f), look);
    }

    void lineNumberStripGrowsWithTheDigits()
    {
        VelEditor editor;
        editor.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
        const int nine = editor.lineNumberAreaWidth();
        editor.appendPlainText(QStringLiteral("10"));
        const int ten = editor.lineNumberAreaWidth();
        // Going from 9 to 10 lines adds one digit, so the strip must grow by exactly the width of
        // one "9".
        QCOMPARE(ten - nine, editor.fontMetrics().horizontalAdvance(QLatin1Char('9')));
        editor.setPlainText(QStringLiteral("1"));
        QCOMPARE(editor.lineNumberAreaWidth(), nine);
    }

    void currentLineMarkedOnlyWhenEditable()
    {
        VelEditor editor;
        editor.setPlainText(QStringLiteral("a\nb"));
        editor.moveCursor(QTextCursor::End);
        QCOMPARE(editor.extraSelections().size(), 1);
        editor.setReadOnly(true);
        // The mark is looked at after a cursor move in both states, so the test says nothing about
        // the moment right after setReadOnly().
        editor.moveCursor(QTextCursor::Start);
        QVERIFY(editor.extraSelections().isEmpty());
    }

    void completerOffersTheFormulaKeywords()
    {
        VelEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // At least as many rows as keywords, since the completer may offer other words too.
        QVERIFY(editor.completer()->model()->rowCount() >= Highlighter::formulaKeywords().size());
        QTest::keyClick(&editor, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(editor.completer()->popup()->isVisible());
        const QString first = editor.completer()->currentCompletion();
        QVERIFY(Highlighter::formulaKeywords().contains(first));
        // Keys go to the popup while it is open. Down selects the first row, so Return must insert
        // the completion noted above.
        QTest::keyClick(editor.completer()->popup(), Qt::Key_Down);
        QTest::keyClick(editor.completer()->popup(), Qt::Key_Return);
        QTRY_COMPARE(editor.toPlainText(), first);
        // Starts a new line, so the second completion does not begin with the word just inserted.
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClick(&editor, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(editor.completer()->popup()->isVisible());
        // A full stop ends the word and must close the popup without a choice.
        QTest::keyClick(&editor, Qt::Key_Period);
        QVERIFY(!editor.completer()->popup()->isVisible());
    }

    // Typing the first letters of a keyword offers the keywords that start so, whatever their place in the list.
    void completerFindsTheTypedPrefix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("one match") << "设置最" << QStringList { "设置最小面积" };
        // A keyword that is in the list twice must be offered only once.
        QTest::newRow("listed twice") << "输出型" << QStringList { "输出型材" };
        QTest::newRow("early and late in the list") << "输出配" << QStringList { "输出配件" };
        QTest::newRow("prefix of many") << "格条计" << QStringList { "格条计算输入宽", "格条计算输入高" };
    }
    void completerFindsTheTypedPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        VelEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Key by key, as an input method hands over Chinese characters.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTRY_VERIFY(editor.completer()->popup()->isVisible());
        QStringList shown;
        // setCurrentRow() returns false past the last row, which ends the loop.
        for (int i = 0; editor.completer()->setCurrentRow(i); ++i)
            shown << editor.completer()->currentCompletion();
        // Both lists are sorted because only the set of offers matters here, not their order.
        shown.sort();
        offered.sort();
        QCOMPARE(shown, offered);
    }

    void insertedTextGetsTheHeaderOnce_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty box") << ""
                                   << "h = 门洞高；\nw = 门洞宽；\nc = 门扇数；\n输出('a');";
        // The search for the header also matches inside a comment: "// h = 门洞高" is enough for the
        // three lines not to be added.
        QTest::newRow("header in a comment") << "// h = 门洞高\n"
                                             << "// h = 门洞高\n输出('a');";
    }
    void insertedTextGetsTheHeaderOnce()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        CodeEditor box;
        box.setText(before);
        // The command goes in at the cursor, so it is moved to the end to land after the existing
        // text.
        box.editor()->moveCursor(QTextCursor::End);
        box.insertCmd(QStringLiteral("输出('a');"));
        QCOMPARE(box.text(), after);
        // The editor still counts as modified, so closing asks to save the inserted text.
        QVERIFY(box.isModified());
    }

    void closingAsksOnlyForAModifiedBasicFormula()
    {
        FormulaEditor dock;
        QSignalSpy saves(&dock, &FormulaEditor::saveScript);
        dock.setScript(QStringLiteral("a"));
        dock.setScriptExt(QStringLiteral("b"));
        dock.show();
        // Only the extended box is changed here. Closing must then neither ask nor save, so no
        // answer is prepared.
        dock.extendedBox()->editor()->insertPlainText(QStringLiteral("x"));
        dock.close();
        QCOMPARE(saves.count(), 0);

        dock.show();
        // The cursor still stands at the start after setScript(), so "a" becomes "ya".
        dock.basicBox()->editor()->insertPlainText(QStringLiteral("y"));
        QVERIFY(dock.isWindowModified());
        // The question comes once the close is done; the dock closes after the answer.
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* dlg) { dlg->reject(); });
        dock.close();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(saves.count(), 0);
        QTRY_VERIFY(dock.isHidden());
        // Rejecting the question skips the save but keeps the typed text.
        QCOMPARE(dock.script(), QStringLiteral("ya"));

        dock.show();
        // The text still counts as modified after the rejected save, so closing asks again;
        // accepting emits saveScript once.
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* dlg) { dlg->accept(); });
        dock.close();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(saves.count(), 1);
    }

    void exportedFormulaImportsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.js"));
        // Fills the target with 500 bytes, more than the formula needs, so an export that does not
        // cut the old file would leave z's at its end.
        QFile longer(path);
        QVERIFY(longer.open(QIODevice::WriteOnly));
        longer.write(QByteArray(500, 'z'));
        longer.close();

        FormulaEditor dock;
        const QString formula = QStringLiteral("如果是门洞{\n输出型材('框', 门洞高, 2);\n}");
        dock.setScript(formula);
        chooseFile(path);
        // The file exists, so a question about overwriting follows the file dialog; its answer is
        // queued second.
        DialogAnswer::handleNext<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QVERIFY(QMetaObject::invokeMethod(&dock, "doExportScript"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Compares raw bytes: UTF-8, with the line breaks unchanged.
        QCOMPARE(written.readAll(), formula.toUtf8());

        // Emptied first, so the formula found afterwards can come only from the import.
        dock.setScript(QString());
        chooseFile(path);
        QVERIFY(QMetaObject::invokeMethod(&dock, "doImportScript"));
        QCOMPARE(dock.script(), formula);
    }

    void richTextSavesToItsOwner()
    {
        TextEdit window;
        QSignalSpy saves(&window, &TextEdit::sSave);
        window.setHtml(QStringLiteral("<p>旧</p>"));
        // Loading text is not an edit. The button below must emit sSave even so, hide the window
        // and keep the text.
        QVERIFY(!window.editArea()->document()->isModified());
        window.show();
        window.saveToOwnerButton()->click();
        QCOMPARE(saves.count(), 1);
        QVERIFY(window.isHidden());
        QVERIFY(window.toHtml().contains(QStringLiteral("旧")));
    }

    void closingAModifiedNote_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("save") << int(QMessageBox::Save) << 1 << true;
        QTest::newRow("discard") << int(QMessageBox::Discard) << 0 << true;
        // Cancel is the one answer that keeps the window open, and like Discard it saves nothing.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << 0 << false;
    }
    void closingAModifiedNote()
    {
        QFETCH(int, button);
        QFETCH(int, saves);
        QFETCH(bool, hidden);
        TextEdit window;
        QSignalSpy spy(&window, &TextEdit::sSave);
        window.setHtml(QStringLiteral("<p>a</p>"));
        window.show();
        // Typing after setHtml() marks the document modified, without which no question would
        // come.
        window.editArea()->insertPlainText(QStringLiteral("b"));
        DialogAnswer::handleNext<QMessageBox>(
            [button](QMessageBox* box) { box->button(QMessageBox::StandardButton(button))->click(); });
        // The question comes once the close is done.
        window.close();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(spy.count(), saves);
        QTRY_COMPARE(window.isHidden(), hidden);
    }

    void saveAsPicksTheFormatBySuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        // The suffix is matched without regard to case, and the name stays as typed.
        QTest::newRow("html in capitals") << "note.HTML"
                                          << "note.HTML" << QByteArray("<!DOCTYPE");
        // An ODT file is a ZIP archive, and those begin with "PK".
        QTest::newRow("no suffix gets odt") << "note"
                                            << "note.odt" << QByteArray("PK");
        // An unknown suffix is kept and .odt added after it, so "note.txt" becomes "note.txt.odt".
        QTest::newRow("other suffix gets odt") << "note.txt"
                                               << "note.txt.odt" << QByteArray("PK");
    }
    void saveAsPicksTheFormatBySuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        TextEdit window;
        window.setHtml(QStringLiteral("<p>门窗</p>"));
        chooseFile(dir.filePath(typed));
        bool saved = false;
        // Two results are checked: the outer one says that the slot was found and called, `saved`
        // that the file was written.
        QVERIFY(QMetaObject::invokeMethod(&window, "fileSaveAs", Q_RETURN_ARG(bool, saved)));
        QVERIFY(saved);
        QCOMPARE(window.currentFileName(), dir.filePath(written));
        QFile file(dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(start));
    }

    void errorDialogKeepsTheWholeMessage()
    {
        ScriptDebugDlg dlg;
        dlg.setMessage(QStringLiteral("TypeError: x\n行号:8\n@:8"));
        QCOMPARE(dlg.message(), QStringLiteral("TypeError: x\n行号:8\n@:8"));
        QApplication::clipboard()->setText(QStringLiteral("old"));
        QVERIFY(QMetaObject::invokeMethod(&dlg, "copy"));
        // copy() takes the script and not the message. With no script set it replaces "old" with
        // nothing.
        QCOMPARE(QApplication::clipboard()->text(), QString());
        dlg.setScript(QStringLiteral("with(make) { \n}"));
        QVERIFY(QMetaObject::invokeMethod(&dlg, "copy"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("with(make) { \n}"));
    }

    void detailsHideBackToTheCompactSize()
    {
        ScriptDebugDlg dlg;
        // Taken before the details are opened, as the size to which hiding them must return.
        const QSize compact = dlg.size();
        dlg.show();
        QVERIFY(QMetaObject::invokeMethod(&dlg, "showMore", Q_ARG(bool, true)));
        // Stands for a user enlarging the dialog; the extra 300 by 300 must not survive hiding the
        // details.
        dlg.resize(compact + QSize(300, 300));
        QVERIFY(QMetaObject::invokeMethod(&dlg, "showMore", Q_ARG(bool, false)));
        QCOMPARE(dlg.size(), compact);
    }
};

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
