/*
 * Colours text one block at a time, in two passes. The constructor turns the word tables and a few
 * fixed patterns into an ordered list of rules; highlightBlock applies them in that order, a later
 * format replacing an earlier one on the same characters. Block comments can span blocks, so they
 * stay out of the list and come last, the block state telling the next block whether one is still
 * open.
 */
#include "highlighter.h"

namespace {
const char* const scriptWords[] = { "var", "with", "for", "if", "else", "product", "switch", "while", "case", "break",
    "default", "return", "do", "throw", "throws", "printMsg", "boolean", "try", "void", "volatile", "function" };

// In the order the rules are built; 输出型材 appears twice, as it always has.
const char* const chineseWords[] = { "输出型材", "输出长方形", "输出梯形", "输入高", "输入宽", "门扇数", "门洞高",
    "门洞宽", "输出型材", "输入上亮", "输入门高", "输入下亮", "配件", "格条", "输出", "款式自动命名", "产品自动命名",
    "选择颜色", "选择规格", "格条计算输入高", "格条计算输入宽", "如果", "否则", "询问", "大于", "小于", "不等于",
    "等于", "设置成品门尺寸", "输入数字", "输入文字", "输出玻璃", "输出格条", "如果带上亮", "输出配件", "设置单价",
    "获取单价", "设置产品", "万能输出", "设置款式", "输出空白", "如果是门洞", "如果是门", "设置最小面积",
    "设置加工描述", "多项选择", "门套数", "多种选择", "选择锁", "设置加工环节", "面积四舍五入", "长度四舍五入",
    "设置金额" };

// Chinese characters count as word characters, so "\b输出" does not match inside a longer word.
QRegularExpression expression(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}
}

Highlighter::Highlighter(QTextDocument* parent)
    : QSyntaxHighlighter(parent)
{
    keywordFormat.setForeground(QColor(0, 0, 128));
    keywordFormat.setFontWeight(QFont::Bold);
    // Bounded on both sides, so "for" is not coloured inside "format".
    for (const char* word : scriptWords)
        rules.append({ expression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word))), keywordFormat });
    // Without a boundary at the end, a keyword is coloured even when more text follows it
    // directly, as 输入高 in 输入高A.
    for (const char* word : chineseWords)
        rules.append({ expression(QStringLiteral("\\b") + tr(word)), keywordFormat });

    classFormat.setForeground(QColor(128, 0, 128));
    classFormat.setFontWeight(QFont::Bold);
    rules.append({ expression(QStringLiteral("\\bQ[A-Za-z]+\\b")), classFormat });

    singleLineCommentFormat.setForeground(QColor(255, 0, 0));
    rules.append({ expression(QStringLiteral("//[^\n]*")), singleLineCommentFormat });

    quotationFormat.setForeground(QColor(0, 128, 0));
    rules.append({ expression(QStringLiteral("\".*\"")), quotationFormat });

    commaFormat.setForeground(QColor(255, 0, 255));
    rules.append({ expression(tr(",|，")), commaFormat });

    functionFormat.setFontItalic(true);
    functionFormat.setForeground(QColor(0, 0, 255));
    // The lookahead leaves the parenthesis uncoloured. Added last, this rule wins over the script
    // words: the "if" of "if(x)" turns italic blue and loses its bold.
    rules.append({ expression(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()")), functionFormat });

    multiLineCommentFormat.setForeground(QColor(255, 0, 0));
    commentStartExpression = expression(QStringLiteral("/\\*"));
    commentEndExpression = expression(QStringLiteral("\\*/"));
}

// Keeps the table's order and takes a repeated word once.
QStringList Highlighter::formulaKeywords()
{
    QStringList words;
    for (const char* word : chineseWords) {
        const QString w = QString::fromUtf8(word);
        if (!words.contains(w))
            words << w;
    }
    return words;
}

void Highlighter::highlightBlock(const QString& text)
{
    for (const HighlightingRule& rule : qAsConst(rules)) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            setFormat(m.capturedStart(), m.capturedLength(), rule.format);
        }
    }
    // Clears a 1 left by an earlier pass over this block, so closing a comment also releases the
    // blocks after it.
    setCurrentBlockState(0);

    int startIndex = 0;
    // After state 1 the block begins inside a comment, which then runs from index 0.
    if (previousBlockState() != 1)
        startIndex = text.indexOf(commentStartExpression);
    while (startIndex >= 0) {
        // The end is searched from the comment's start, so "/*/" opens and closes at once.
        const QRegularExpressionMatch end = commentEndExpression.match(text, startIndex);
        int length;
        if (!end.hasMatch()) {
            setCurrentBlockState(1);
            length = text.length() - startIndex;
        } else {
            // A comment opening at 2 whose end mark stops just before 9 has length 7, and the next
            // search goes on from 9.
            length = end.capturedEnd() - startIndex;
        }
        setFormat(startIndex, length, multiLineCommentFormat);
        startIndex = text.indexOf(commentStartExpression, startIndex + length);
    }
}
