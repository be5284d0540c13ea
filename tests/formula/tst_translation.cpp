/*
 * Checks OrderFormScript::translate(), which turns a formula with Chinese keywords into script
 * text in place. The pairs in keywords_data() feed keywords(), and wrapped() supplies the frame
 * that a non-empty formula must gain, so a row states just its own part. The remaining tests cover
 * the example on the help page, empty input and the shift in line numbers.
 */
#include "orderformscript.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QtTest>

// The formula text with the six prelude lines and the wrapper the translation puts around it.
static QString wrapped(const QString& body)
{
    // Every space and line break counts here, because results are compared character by character.
    // Seven line breaks come before the body and one after it.
    return QStringLiteral("with(make) { \n"
                          "sys_c = getCount();\n"
                          "sys_h = getHeight();\n"
                          "sys_w = getWidth();\n"
                          "sys_upWindow = getUpWindow(); \n"
                          "sys_downWindow = getDownWindow(); \n"
                          "sys_doorHeight = getDoorHeight();\n")
        + body + QStringLiteral("\n}");
}

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void keywords_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("script");
        QTest::newRow("full-width punctuation") << "a（1，2）；b=“x”+‘y’÷2"
                                                << "a(1,2);b=\"x\"+'y'/2";
        QTest::newRow("condition with full-width parentheses") << "如果（门洞）{}"
                                                               << "if(isDoorHole()){}";
        // 如果是门 is a prefix of 如果是门洞; matched first, it would leave 洞 behind in the script.
        QTest::newRow("door hole before door") << "如果是门洞{}如果是门{}"
                                               << "if(isDoorHole()){}if(isDoor()) {}";
        QTest::newRow("plain if and else") << "如果(h 大于 1){}否则{}"
                                           << "if(h  >  1){}else{}";
        // 等于 sits inside 不等于, so the longer word has to win or a stray 不 remains.
        QTest::newRow("not equal before equal") << "a不等于b;a等于b"
                                                << "a != b;a == b";
        // 大于 and 等于 each bring their own spaces, hence the two blanks between the operators; they
        // are not joined into one.
        QTest::newRow("greater then equal is two operators") << "a大于等于b"
                                                             << "a >  == b";
        // 输出 begins each of the other keywords in this row, so it may match only once they have
        // been ruled out.
        QTest::newRow("special outputs before the general one")
            << "输出配件;输出型材;输出玻璃;输出长方形;输出梯形;输出格条;输出"
            << "PeiJian;XingCai;BoLi;ChangFangXing;TiXing;ShuChuGeTiao;addOutItem";
        // The replacement ends with its own semicolon, so the formula needs none.
        QTest::newRow("empty output is a whole statement") << "输出空白"
                                                           << "addOutItem('','');";
        QTest::newRow("strings keep their text, comments do not matter") << "ask('输入高?'); // 配件"
                                                                         << "ask('输入高?'); // PeiJian";
        // The curly quotes become straight ones while the full-width parentheses between them
        // stay. The escaped quote in the last argument must not end that string, and the
        // apostrophe in the comment must not open one, or 门扇数 after it would stay untranslated.
        QTest::newRow("names typed into a wizard stay as typed")
            << "输出配件('配件', 门套数 * 2, '门套数板', “如果（门）”, ‘a\\'配件’); /* it's 配件 */ c=门扇数"
            << "PeiJian('配件', getSuitCount() * 2, '门套数板', \"如果（门）\", 'a\\'配件'); /* it's PeiJian */ "
               "c=getCount()";
        QTest::newRow("brackets become bold marks") << "ask('请选择[型材]规格')"
                                                    << "ask('请选择<b>型材</b>规格')";
        QTest::newRow("inputs carry their parentheses")
            << "h=门洞高;w=门洞宽;c=门扇数;s=门套数;u=输入上亮"
            << "h=getHeight();w=getWidth();c=getCount();s=getSuitCount();u=getUpWindow()";
        // Unlike the inputs above, this becomes a bare name without parentheses, so a formula can
        // assign to it.
        QTest::newRow("grid bar values are variables") << "格条计算输入高= boligao;"
                                                       << "sys_getiaojisuanshurugao= boligao;";
        QTest::newRow("automatic names are statements") << "产品自动命名款式自动命名"
                                                        << "setProductNameAuto();setProductCodeAuto();";
        QTest::newRow("latin text and case untouched") << "If(x){ Var y = IF; }"
                                                       << "If(x){ Var y = IF; }";
    }
    void keywords()
    {
        QFETCH(QString, formula);
        QFETCH(QString, script);
        QString text = formula;
        OrderFormScript::translate(text);
        QCOMPARE(text, wrapped(script));
    }

    // The formula help page shows a line of formula and what the runtime makes of it: the page says what the
    // translation does (keywords kept in texts and comments, brackets bold in texts only).
    void helpPageExample()
    {
        QFile page(QStringLiteral(QUARN_SOURCE_DIR "/wizards/doc/formula.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // Returns the first pre element of the given class as plain text. The lazy match stops at
        // the nearest closing tag, the option lets it cross line breaks, and the HTML conversion
        // turns entities back into the characters a user would type. Without a match the result is
        // an empty string.
        const auto block = [&](const QString& cls) {
            const QRegularExpressionMatch m
                = QRegularExpression(QStringLiteral("<pre class=\"%1\">(.*?)</pre>").arg(cls),
                    QRegularExpression::DotMatchesEverythingOption)
                      .match(html);
            return m.hasMatch() ? QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText() : QString();
        };
        QString formula = block(QStringLiteral("formula-source"));
        const QString script = block(QStringLiteral("formula-script"));
        // Fails here when a block was not found, instead of comparing empty texts below.
        QVERIFY(!formula.isEmpty() && !script.isEmpty());
        OrderFormScript::translate(formula);
        QCOMPARE(formula, wrapped(script));
        QVERIFY(!html.contains(QStringLiteral("也会被替换")));
    }

    void emptyFormulaStaysEmpty()
    {
        QString text;
        // Empty text gets neither prelude nor closing brace.
        OrderFormScript::translate(text);
        QVERIFY(text.isEmpty());
    }

    void formulaLineNIsScriptLineNPlusSeven()
    {
        QString text = QStringLiteral("第一行\n如果是门洞{\n输出空白\n}\n最后");
        const QStringList before = text.split(QLatin1Char('\n'));
        OrderFormScript::translate(text);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Five lines become thirteen: seven ahead of the formula and one for the closing brace.
        QCOMPARE(lines.size(), before.size() + 8);
        QCOMPARE(lines.at(0 + OrderFormScript::linesBeforeFormula), QStringLiteral("第一行"));
        // Index 4 + 7 = 11 is the last formula line, and the brace follows at 12. The keywords
        // replaced in between must not add or remove line breaks.
        QCOMPARE(lines.at(4 + OrderFormScript::linesBeforeFormula), QStringLiteral("最后"));
        QCOMPARE(lines.last(), QStringLiteral("}"));
    }
};

// The class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
