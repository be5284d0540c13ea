/*
 * Builds snippets of the formula language from plain field structures and returns either the text
 * or a sentence saying why none can be written. Templates are filled by fill(): names and prompts
 * go through literalBody() first and text after // through commentText(), while sizes, counts and
 * amounts enter as the expressions the user typed. output() and quick() gather the variables they
 * will assign, starting with the prelude's h, w and c, and let checkVariables() refuse a clash
 * before writing anything. quick() then writes in dependency order, since later lines use
 * variables set by earlier ones. stockLinks() repeats the item choices of quick() and quickRows(),
 * so these three have to change together.
 */
#include "wizardtext.h"

#include "quotedliteral.h"

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace WizardText {

namespace {

    QString tr(const char* text)
    {
        // Free functions have no class context for translation, so the context name is given here;
        // translation files must use the same one.
        return QCoreApplication::translate("WizardText", text);
    }

    // Where a marker starts and how long it is, with its number.
    struct Marker {
        // Index of the percent sign in the template.
        int pos;
        // Two or three characters: the percent sign and one or two digits.
        int length;
        // The value of the digits, so %5 and %05 count as the same marker.
        int number;
    };

    QList<Marker> markers(const QString& tpl)
    {
        QList<Marker> found;
        // The bound guarantees a character after the percent sign, so a lone % at the end of a
        // template is plain text.
        for (int i = 0; i + 1 < tpl.size(); ++i) {
            // isDigit() also accepts digits of other scripts; the upper limit narrows it to 0 to
            // 9.
            if (tpl.at(i) != QLatin1Char('%') || !tpl.at(i + 1).isDigit() || tpl.at(i + 1).unicode() > '9')
                continue;
            int length = 2;
            // At most two digits belong to a marker: %10 is number 10, and %100 is number 10
            // followed by a plain 0.
            if (i + 2 < tpl.size() && tpl.at(i + 2).isDigit() && tpl.at(i + 2).unicode() <= '9')
                length = 3;
            found.append({ i, length, tpl.mid(i + 1, length - 1).toInt() });
            // Skips the digits just consumed; the loop's own increment takes the last step.
            i += length - 1;
        }
        return found;
    }

    // The body of a single-quoted literal. Brackets of a prompt stay: the translation makes them bold marks.
    QString literalBody(const QString& text, bool prompt = false)
    {
        return quotedLiteralBody(text, [prompt](QChar ch) {
            switch (ch.unicode()) {
            case 0x2028:
            case 0x2029:
            // The formula's translation turns these into ASCII punctuation even inside literals; the
            // curly apostrophes would end the literal, the others would change the text.
            case 0x2018:
            case 0x2019:
            case 0x201C:
            case 0x201D:
            case 0xFF08:
            case 0xFF09:
            case 0xFF1B:
            case 0xFF0C:
            case 0x00F7:
            case '[':
            case ']':
                if (!prompt)
                    return QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
                return QString();
            default:
                return QString();
            }
        });
    }

    QString emptyNameError(const QString& name)
    {
        return tr("名称“%1”中没有拼音字典认识的汉字，无法生成变量名，请修改名称。").replace(QLatin1String("%1"), name);
    }

    // Each variable a text assigns, with the name it was made from; the first clash or empty name is reported.
    QString checkVariables(const QList<QPair<QString, QString>>& assigned)
    {
        // Maps each variable to the first name that produced it, so the message can show both
        // names of a clash.
        QMap<QString, QString> seen;
        for (const auto& [variable, name] : assigned) {
            if (variable.isEmpty())
                return emptyNameError(name);
            // Order matters for the message: the entry met earlier is shown first, the later one
            // second. Callers put the prelude and the other fixed variables at the front, so a
            // typed name is reported against them.
            const auto it = seen.constFind(variable);
            if (it != seen.constEnd())
                return fill(tr("“%1”和“%2”得到同一个变量名 %3，公式会互相覆盖，请修改其中一个名称。"),
                    { it.value(), name, variable });
            seen.insert(variable, name);
        }
        return QString();
    }

    // The variables the prelude assigns; an output named like one of them would overwrite it.
    QList<QPair<QString, QString>> preludeVariables()
    {
        // These must stay in step with the assignments in prelude(); a variable added there but
        // not here could be overwritten unnoticed. The second value is what the user sees in a
        // clash message.
        return { { QStringLiteral("h"), QStringLiteral("门洞高") }, { QStringLiteral("w"), QStringLiteral("门洞宽") },
            { QStringLiteral("c"), QStringLiteral("门扇数") } };
    }

}

QString fill(const QString& tpl, const QStringList& values)
{
    // Positions refer to the untouched template. Inserted values are never scanned, so a typed
    // name containing %2 cannot pull in another value.
    const QList<Marker> found = markers(tpl);
    QList<int> numbers;
    for (const Marker& m : found)
        if (!numbers.contains(m.number))
            numbers.append(m.number);
    // Rank, not the number itself, selects the value, so gaps are allowed: in "%5 %2" with the
    // values a and b, 2 gets a and 5 gets b, giving "b a".
    std::sort(numbers.begin(), numbers.end());
    QMap<int, QString> byNumber;
    // Stops at the shorter of the two lists: surplus values are ignored, surplus markers get no
    // entry.
    for (int i = 0; i < numbers.size() && i < values.size(); ++i)
        byNumber.insert(numbers.at(i), values.at(i));

    QString out;
    int from = 0;
    for (const Marker& m : found) {
        const auto it = byNumber.constFind(m.number);
        // A marker without a value stays in the output as written: from does not move, so the next
        // copy from the template includes it.
        if (it == byNumber.constEnd())
            continue;
        out += QStringView(tpl).mid(from, m.pos - from);
        out += it.value();
        from = m.pos + m.length;
    }
    // The rest after the last replaced marker, or the whole template if nothing was replaced.
    out += QStringView(tpl).mid(from);
    return out;
}

QString quoted(const QString& text)
{
    // Adds the surrounding quotes itself. Templates that already contain '%1' take literalBody()
    // instead; quoted() there would double the quotes.
    return QLatin1Char('\'') + literalBody(text) + QLatin1Char('\'');
}

QString commentText(const QString& text)
{
    // Works on a copy and replaces one character by one, so a CR LF pair becomes two blanks.
    // 0x2028 and 0x2029 are covered because JavaScript-like languages end a // comment at them
    // too.
    QString out = text;
    for (QChar& ch : out)
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch.unicode() == 0x2028 || ch.unicode() == 0x2029)
            ch = QLatin1Char(' ');
    return out;
}

bool isIdentifier(const QString& text)
{
    // Compared case-sensitively: "if" is refused while "If" passes. Built once, on the first call.
    static const QSet<QString> keywords { "break", "case", "catch", "class", "const", "continue", "debugger", "default",
        "delete", "do", "else", "enum", "export", "extends", "false", "finally", "for", "function", "if", "import",
        "in", "instanceof", "new", "null", "return", "super", "switch", "this", "throw", "true", "try", "typeof", "var",
        "void", "while", "with", "let", "static", "yield", "await", "implements", "interface", "package", "private",
        "protected", "public", "undefined", "NaN", "Infinity", "make", "Math" };
    // Empty text needs its own test, since the loop below would accept it without looking at a
    // character.
    if (text.isEmpty() || keywords.contains(text))
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Besides the ASCII letters, u with diaeresis is accepted in both cases (0x00FC, 0x00DC);
        // other accented letters are refused.
        const bool letter = (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch == QLatin1Char('_') || ch == QLatin1Char('$')
            || ch == QChar(0x00FC) || ch == QChar(0x00DC);
        // A digit counts from the second character on: "a1" passes, "1a" does not.
        const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString prelude()
{
    // The semicolons are full-width and stand outside literals, so this text relies on the
    // translation to ASCII punctuation that literalBody() has to guard against.
    return QStringLiteral("h = 门洞高；\nw = 门洞宽；\nc = 门扇数；\n");
}

Result output(const Output& in, const Pinyin& pinyin)
{
    // These two kinds hold their size in a variable made from the name. The other kinds use fixed
    // variable names or none, so they need neither pinyin nor the clash check.
    const bool sized = in.kind == Output::Basic || in.kind == Output::ProxMatter;
    // Escaped once and used both in the selection prompts and in the output call. Brackets typed
    // in the name are escaped, so in the prompts the template's own pair around the name is the
    // one left as a mark.
    const QString n = literalBody(in.name);
    QString v;
    if (sized) {
        v = pinyin(in.name);
        // The selection variables join the list just when their lines will be written. A name
        // whose pinyin is "yanse" is therefore refused with pickColor on and accepted with it off.
        QList<QPair<QString, QString>> assigned = preludeVariables();
        if (in.pickColor)
            assigned.append({ QStringLiteral("yanse"), tr("颜色选择") });
        if (in.pickSpec)
            assigned.append({ QStringLiteral("guige"), tr("规格选择") });
        // The trimmed name serves the error message; the variable was made from the name as typed.
        assigned.append({ v, in.name.trimmed() });
        const QString error = checkVariables(assigned);
        if (!error.isEmpty())
            return { QString(), error };
    }

    QString text = QStringLiteral("\n");
    if (sized) {
        // Without a size the variable is still assigned, as 0 with a reminder comment, because the
        // output call below refers to it.
        if (in.size.isEmpty())
            text += fill(QStringLiteral("%1 = %2; //%3 \n"),
                { v, QStringLiteral("0"), QStringLiteral("请完成此处计算，如果已有计算请将此行删除 ") });
        else
            text += fill(QStringLiteral("%1 = %2; //%3 \n"), { v, in.size, QString() });
    }
    // The selections come before the output call, which reads yanse and guige as its arguments.
    if (in.pickColor)
        text += fill(QStringLiteral("yanse = 选择颜色('请选择[%1]的颜色');\n"), { n });
    if (in.pickSpec)
        text += fill(QStringLiteral("guige = 选择规格('请选择[%1]的规格');\n"), { n });

    // Writes the size variables that the call further down names literally. Renaming one here
    // means renaming it in the second switch as well.
    switch (in.kind) {
    case Output::Glass:
        text += QStringLiteral("//计算玻璃高\nboligao = 0;\n//计算玻璃宽\nbolikuan = 0;\n");
        break;
    case Output::Rectangle:
        text += QStringLiteral("//计算高\ngao = 0;\n//计算宽\nkuan = 0;\n");
        break;
    case Output::Echelon: {
        const QList<QPair<QString, QString>> dims { { QStringLiteral("//梯形上底\n"), QStringLiteral("shangdi") },
            { QStringLiteral("//梯形下底\n"), QStringLiteral("xiadi") },
            { QStringLiteral("//梯形高\n"), QStringLiteral("gao") },
            { QStringLiteral("//梯形角度1\n"), QStringLiteral("jiaodu1") },
            { QStringLiteral("//梯形角度2\n"), QStringLiteral("jiaodu2") } };
        for (const auto& [comment, variable] : dims)
            text += comment + fill(QStringLiteral("%1 = 0;\n"), { variable });
        break;
    }
    default:
        break;
    }

    // The item name alone decides the form. Without one the short call is written, and a colour or
    // spec given in the input does not appear in it.
    const bool longForm = !in.itemName.isEmpty();
    // A picked colour is passed as the bare variable yanse, a fixed one as a quoted literal;
    // quoting the variable would pass its name as text. The spec works the same way.
    const QString color = in.pickColor ? QStringLiteral("yanse") : quoted(in.color);
    const QString spec = in.pickSpec ? QStringLiteral("guige") : quoted(in.spec);
    const QString item = quoted(in.itemName);
    const QString area = in.area.isEmpty() ? QStringLiteral(" 0 ") : in.area;
    // The long form carries more arguments after the count and the subtotal: left empty they would
    // leave ", ," in the call, which does not run. They are written as the area is.
    Output filled = in;
    // The short form keeps an empty count or subtotal as it is; the defaults go into the copy,
    // leaving the caller's structure unchanged.
    if (longForm) {
        if (filled.count.isEmpty())
            filled.count = QStringLiteral(" 0 ");
        if (filled.subtotal.isEmpty())
            filled.subtotal = QStringLiteral(" 0 ");
    }
    QString shortTpl;
    QString longTpl;
    QStringList values;
    // Each kind lists the values of its short call in marker order. The long template continues
    // the numbering with exactly three more, so a changed argument must be changed in both
    // templates and in values.
    switch (in.kind) {
    case Output::Basic:
        shortTpl = QStringLiteral("万能输出('%1', %2, %3, %4, %5);\n");
        longTpl = QStringLiteral("万能输出('%1', %2, %3, %4, %5, %6, %7 ,%8);\n");
        values = { n, v, area, filled.count, filled.subtotal };
        break;
    case Output::ProxMatter:
        shortTpl = QStringLiteral("输出型材('%1', %2, %3);\n");
        longTpl = QStringLiteral("输出型材('%1', %2, %3, %4, %5, %6);\n");
        values = { n, v, filled.count };
        break;
    case Output::Glass:
        shortTpl = QStringLiteral("输出玻璃(boligao, bolikuan, %1);\n");
        longTpl = QStringLiteral("输出玻璃(boligao, bolikuan, %1, %2, %3, %4);\n");
        values = { filled.count };
        break;
    case Output::Addon:
        shortTpl = QStringLiteral("输出配件('%1', %2);\n");
        longTpl = QStringLiteral("输出配件('%1', %2, %3, %4, %5);\n");
        values = { n, filled.count };
        break;
    case Output::Rectangle:
        shortTpl = QStringLiteral("输出长方形('%1',gao, kuan, %2);\n");
        longTpl = QStringLiteral("输出长方形('%1',gao, kuan, %2, %3, %4, %5);\n");
        values = { n, filled.count };
        break;
    case Output::Echelon:
        shortTpl = QStringLiteral("输出梯形('%1', %2, %3, %4, %5 ,%6 ,%7);\n");
        longTpl = QStringLiteral("输出梯形('%1', %2, %3, %4, %5 ,%6 ,%7 ,%8 ,%9 ,%10);\n");
        values = { n, QStringLiteral("shangdi"), QStringLiteral("xiadi"), QStringLiteral("gao"),
            QStringLiteral("jiaodu1"), QStringLiteral("jiaodu2"), filled.count };
        break;
    }
    // Order is fixed by the long templates: colour, spec, item. An Addon named 锁 with count 1,
    // colour 白, spec 2m and item 锁A gives 输出配件('锁', 1, '白', '2m', '锁A').
    if (longForm)
        values << color << spec << item;
    text += fill(longForm ? longTpl : shortTpl, values);
    return { text, QString() };
}

QString ifAsk(const QString& question, const QString& yes, const QString& no)
{
    QString text = QStringLiteral("\n");
    // The question is data and gets escaped. The two answers below are statements of the formula
    // language, so they are inserted as typed, with the semicolon added by the template.
    text += fill(QStringLiteral("如果( 询问 ('%1') ) \n"), { literalBody(question) });
    text += QStringLiteral("{\n");
    text += fill(QStringLiteral("\t%1;\n"), { yes });
    text += QStringLiteral("}\n");
    text += QStringLiteral("否则\n");
    text += QStringLiteral("{\n");
    text += fill(QStringLiteral("\t%1;\n"), { no });
    text += QStringLiteral("}\n");
    return text;
}

Result input(bool number, const QString& prompt, const QString& defaultValue, const QString& variable)
{
    // Tested ahead of isIdentifier(), which also refuses empty text, so that the user learns the
    // prompt yielded no name rather than that the name is malformed.
    if (variable.isEmpty())
        return { QString(), tr("变量名为空：提示信息中没有拼音字典认识的汉字，请修改提示信息或填写变量名。") };
    if (!isIdentifier(variable))
        return { QString(),
            tr("“%1”不能作变量名：只能用字母、数字和下划线，不能以数字开头，也不能是保留字。")
                .replace(QLatin1String("%1"), variable) };
    // h, w and c are valid identifiers and pass the test above, yet assigning them would replace
    // the door's height, width or leaf count for the rest of the formula.
    for (const auto& [fixed, name] : preludeVariables())
        if (variable == fixed)
            return { QString(), fill(tr("变量名 %1 已表示%2，请换一个变量名。"), { variable, name }) };
    QString value;
    if (number)
        // An empty number would leave the call without its last argument.
        value = defaultValue.isEmpty() ? QStringLiteral("0") : defaultValue;
    else
        value = quoted(defaultValue);
    QString text = QStringLiteral("\n");
    text += fill(QStringLiteral("//输入值保存在符号:%1\n"), { variable });
    // The default is the last argument, already in its final form: a bare number expression or a
    // quoted literal. A number input for gao with no default ends in ",0 );".
    text += fill(QStringLiteral("%1 = %2('%3',%4 );\n"),
        { variable, number ? QStringLiteral("输入数字") : QStringLiteral("输入文字"), literalBody(prompt, true),
            value });
    return { text, QString() };
}

Result multiSelect(const QString& prompt, const QStringList& options)
{
    // Nine options pass, a tenth is refused. No lower limit is checked: an empty list gives a call
    // with just the prompt and no blocks.
    if (options.size() > MaxChoices)
        return { QString(),
            fill(tr("多种选择最多只能有%1个选择项，现有%2个，请删除多余的选择项。"),
                { QString::number(MaxChoices), QString::number(options.size()) }) };
    QString text = fill(QStringLiteral("\nxuanze = 多种选择('%1'"), { literalBody(prompt, true) });
    for (const QString& option : options)
        text += fill(QStringLiteral(",'%1'"), { literalBody(option) });
    text += QStringLiteral(");\n");
    for (const QString& option : options) {
        // The comparison must use the same literal as the option in the call above, so both go
        // through literalBody() with the same settings; a difference would keep the block from
        // matching.
        text += fill(QStringLiteral("如果(xuanze == '%1')\n"), { literalBody(option) });
        text += QStringLiteral("{\n");
        // Inside a comment the escapes would be noise, so the option is shown as typed, merely
        // kept on one line.
        text += fill(QStringLiteral("   //选择'%1'时完成的操作\n\n"), { commentText(option) });
        text += QStringLiteral("}\n");
    }
    return { text, QString() };
}

Result processSteps(const QStringList& names)
{
    if (names.size() > MaxSteps)
        return { QString(),
            fill(tr("最多只能设置%1个加工环节，现有%2个，请移除多余的加工环节。"),
                { QString::number(MaxSteps), QString::number(names.size()) }) };
    QStringList literals;
    for (const QString& name : names)
        literals << quoted(name);
    // Joined directly, not through a template, because the number of arguments varies. An empty
    // list gives a call without arguments, and the text ends without a line break.
    return { QStringLiteral("\n设置加工环节(") + literals.join(QLatin1Char(',')) + QStringLiteral(");"), QString() };
}

Quick quickDefaults()
{
    // The switches keep the defaults of the structure and the list of extra rows stays empty; just
    // the text fields are filled here.
    Quick q;
    const QString stock = QStringLiteral("仓库物料");
    // Name, base, amount, count, stock, in that order. The count 2*c refers to the prelude's leaf
    // count, and the amount 0 keeps the subtraction in quick() complete.
    q.guangqi = { QStringLiteral("光企"), QStringLiteral("输入高"), QStringLiteral("0"), QStringLiteral("2*c"), stock };
    q.hengtou = { QStringLiteral("横头"), QStringLiteral("输入宽"), QStringLiteral("0"), QStringLiteral("2*c"), stock };
    q.biankuang
        = { QStringLiteral("边框"), QStringLiteral("输入高"), QStringLiteral("0"), QStringLiteral("2*c"), stock };
    q.shanghua
        = { QStringLiteral("上滑"), QStringLiteral("输入宽"), QStringLiteral("0"), QStringLiteral("门扇数"), stock };
    q.guidao = { QStringLiteral("轨道"), QStringLiteral("输入宽"), QStringLiteral("0"), QStringLiteral("1"), stock };
    q.glassHeightName = QStringLiteral("玻璃高");
    q.glassHeightAmount = QStringLiteral("0");
    q.glassWidthName = QStringLiteral("玻璃宽");
    q.glassWidthAmount = QStringLiteral("0");
    q.glassCount = QStringLiteral("c");
    q.glassStock = stock;
    q.lockName = QStringLiteral("锁");
    q.lockCount = QStringLiteral("1");
    q.productCode = QStringLiteral("您的款式名");
    q.productName = QStringLiteral("您的产品名");
    q.unitPrice = QStringLiteral("0");
    q.minArea = QStringLiteral("0");
    q.productHeightAmount = QStringLiteral("0");
    q.productWidthAmount = QStringLiteral("0");
    return q;
}

QString translateExpression(const QString& expression, const Pinyin& pinyin)
{
    // Blanks separate the pieces. Splitting empty text still yields one empty piece, so first() is
    // valid.
    QStringList pieces = expression.split(QLatin1Char(' '));
    const QString first = pieces.first();
    // Just the leading piece is taken as a name. The two input words are understood by the formula
    // language as they are, and "--" marks a row without a calculation; later pieces stay as
    // typed.
    if (first != QStringLiteral("输入高") && first != QStringLiteral("输入宽") && first != QLatin1String("--"))
        pieces.first() = pinyin(first);
    return pieces.join(QString());
}

QList<StockLink> stockLinks(const Quick& in)
{
    QList<StockLink> links;
    if (in.simple)
        return links;
    const QString button = QStringLiteral("仓库物料");
    // Drops empty items and the button's placeholder, neither of which names a stock item.
    // Repeated items are kept, one link per use.
    const auto add = [&links](const QString& item, bool color, bool spec) {
        if (!item.isEmpty() && item != QStringLiteral("仓库物料"))
            links.append({ item, color, spec });
    };
    // The same order in which quick() writes the profiles; the profiles take the profile spec, the
    // glass its own.
    for (const QuickMaterial* m : { &in.guangqi, &in.hengtou, &in.biankuang, &in.shanghua, &in.guidao })
        add(m->stock, in.pickColor, in.pickProxSpec);
    add(in.glassStock, in.pickColor, in.pickGlassSpec);
    // The lock is linked by its own name, and quick() writes its spec as an empty literal, hence
    // the constant false.
    add(in.lockName, in.pickColor, false);
    // Mirrors quickRows(): a "--" row whose button still shows the placeholder links to its own
    // name. A calculated row in that state passes the placeholder on, and add() drops it.
    for (const QuickRow& row : in.rows)
        add(row.expression == QLatin1String("--") && row.stock == button ? row.name : row.stock, in.pickColor,
            in.pickProxSpec);
    return links;
}

// The stock a fixed material or extra row names: none while its button shows the placeholder.
static QString stockOf(const QString& button)
{
    return button == QStringLiteral("仓库物料") ? QString() : button;
}

QString quickRows(const Quick& in, const Pinyin& pinyin)
{
    // Both are complete arguments, either a variable name or an empty literal, so their markers
    // stand without quotes in the templates.
    const QString color = in.pickColor ? QStringLiteral("yanse") : QStringLiteral("''");
    const QString proxSpec = in.pickProxSpec ? QStringLiteral("guige") : QStringLiteral("''");
    QString text;
    for (const QuickRow& row : in.rows) {
        // Rows are written in list order, so an expression can start with the name of a fixed
        // material or of an earlier row, whose variable is already assigned.
        const QString e = translateExpression(row.expression, pinyin);
        if (e != QLatin1String("--")) {
            const QString v = pinyin(row.name);
            text += fill(QStringLiteral("//计算%1\n"), { commentText(row.name) });
            text += fill(QStringLiteral("%1 = %2 ;\n"), { v, e });
            // The universal output takes the area third and the count fourth: the row's count goes in
            // as the count, with no area and no total.
            if (in.simple)
                text += fill(QStringLiteral("万能输出('%1', %2, 0, %3);\n"), { literalBody(row.name), v, row.count });
            else
                text += fill(QStringLiteral("万能输出('%1', %2, 0, %3, 0, %4, %5, '%6');\n"),
                    { literalBody(row.name), v, row.count, color, proxSpec, literalBody(stockOf(row.stock)) });
        } else if (in.simple) {
            text += fill(QStringLiteral("输出配件('%1', %2);\n"), { literalBody(row.name), row.count });
        } else {
            // Unlike a calculated row, which passes an empty item while the placeholder is shown,
            // an accessory falls back to its own name. stockLinks() makes the same choice.
            const QString stock = row.stock == QStringLiteral("仓库物料") ? row.name : row.stock;
            text += fill(QStringLiteral("输出配件('%1', %2, %3, %4, '%5');\n"),
                { literalBody(row.name), row.count, color, proxSpec, literalBody(stock) });
        }
    }
    return text;
}

Result quick(const Quick& in, const Pinyin& pinyin)
{
    const QString none = QStringLiteral("''");
    const QString color = in.pickColor ? QStringLiteral("yanse") : none;
    const QString proxSpec = in.pickProxSpec ? QStringLiteral("guige") : none;
    const QString glassSpec = in.pickGlassSpec ? QStringLiteral("boliguige") : none;

    // Each variable is made once and reused in every line that refers to it, so the assignment and
    // its uses cannot differ.
    const QString g = pinyin(in.guangqi.name);
    const QString h = pinyin(in.hengtou.name);
    const QString b = pinyin(in.biankuang.name);
    const QString s = pinyin(in.shanghua.name);
    const QString t = pinyin(in.guidao.name);
    const QString gh = pinyin(in.glassHeightName);
    const QString gw = pinyin(in.glassWidthName);

    // Every variable the text assigns must be named and named once.
    QList<QPair<QString, QString>> assigned = preludeVariables();
    // Registers a variable the text assigns under a fixed name. Each condition must equal the one
    // that writes the assignment below; otherwise a clash is missed or a usable name refused.
    const auto fixed = [&assigned](bool on, const char* variable, const QString& what) {
        if (on)
            assigned.append({ QString::fromLatin1(variable), what });
    };
    fixed(in.pickColor, "yanse", tr("颜色选择"));
    fixed(in.pickProxSpec, "guige", tr("型材规格选择"));
    fixed(in.pickGlassSpec, "boliguige", tr("玻璃规格选择"));
    fixed(in.drop, "diaojiao", tr("吊脚输入"));
    fixed(in.topLight, "shangliang", tr("带上亮"));
    fixed(in.productSize, "chengpinmengao", tr("成品门高"));
    fixed(in.productSize, "chengpinmenkuan", tr("成品门宽"));
    assigned.append({ g, in.guangqi.name.trimmed() });
    assigned.append({ h, in.hengtou.name.trimmed() });
    assigned.append({ b, in.biankuang.name.trimmed() });
    assigned.append({ s, in.shanghua.name.trimmed() });
    assigned.append({ t, in.guidao.name.trimmed() });
    assigned.append({ gh, in.glassHeightName.trimmed() });
    assigned.append({ gw, in.glassWidthName.trimmed() });
    // "--" rows assign no variable, so they may repeat a name or have one without pinyin.
    for (const QuickRow& row : in.rows)
        if (row.expression != QLatin1String("--"))
            assigned.append({ pinyin(row.name), row.name.trimmed() });
    const QString error = checkVariables(assigned);
    if (!error.isEmpty())
        return { QString(), error };

    // Comes first because the default counts and the finished-size line use c.
    QString text = prelude();
    if (in.pickColor || in.pickProxSpec || in.pickGlassSpec)
        text += QStringLiteral("//弹出选择框\n");
    if (in.pickColor)
        text += QStringLiteral("yanse = 选择颜色('请选择材料颜色');\n");
    if (in.pickProxSpec)
        text += QStringLiteral("guige = 选择规格('请选择[型材]规格');\n");
    if (in.pickGlassSpec)
        text += QStringLiteral("boliguige = 选择规格('请选择[玻璃]规格');\n");
    // Must precede the first profile, whose formula subtracts diaojiao; the same holds for
    // shangliang.
    if (in.drop)
        text += QStringLiteral("//吊脚\ndiaojiao = 输入数字('请如入吊脚','10');\n万能输出('吊脚',diaojiao);\n");
    if (in.topLight)
        text += QStringLiteral("//带上亮\nshangliang = 输入上亮;\n");

    // Writes one profile's output call. The simple form uses the caller's template and leaves out
    // colour, spec and item; tail is added to the linked form alone, since a short template
    // carries its own line breaks.
    const auto profileLine
        = [&](const QuickMaterial& m, const QString& variable, const QString& shortTpl, const QString& tail) {
              if (in.simple)
                  return fill(shortTpl, { literalBody(m.name), variable, m.count });
              return fill(QStringLiteral("输出型材('%1', %2, %3, %4, %5, '%6');\n") + tail,
                  { literalBody(m.name), variable, m.count, color, proxSpec, literalBody(stockOf(m.stock)) });
          };
    const QString profileShort = QStringLiteral("输出型材('%1', %2, %3);\n");

    text += fill(QStringLiteral("//计算%1 \n"), { commentText(in.guangqi.name) });
    // This is the one formula that subtracts the two optional heights directly. With both on and
    // default values the right side is 输入高 - 0 - diaojiao - shangliang; with both off, the last
    // two markers become empty.
    text += fill(QStringLiteral("%1 = %2 - %3%4%5;\n"),
        { g, in.guangqi.base, in.guangqi.amount, in.drop ? QStringLiteral(" - diaojiao") : QString(),
            in.topLight ? QStringLiteral(" - shangliang") : QString() });
    text += profileLine(in.guangqi, g, profileShort, QString());

    // Pointers into the caller's structure, valid for the length of this call. The last entry's
    // extra line break sets off the glass section in both forms.
    const QList<std::tuple<const QuickMaterial*, QString, QString, QString>> others {
        { &in.hengtou, h, profileShort, QString() },
        { &in.biankuang, b, profileShort, QString() },
        { &in.shanghua, s, QStringLiteral("输出型材('%1', %2, %3 );\n"), QString() },
        { &in.guidao, t, QStringLiteral("输出型材('%1', %2, %3);\n\n"), QStringLiteral("\n") },
    };
    for (const auto& [m, variable, shortTpl, tail] : others) {
        text += fill(QStringLiteral("//计算%1\n"), { commentText(m->name) });
        text += fill(QStringLiteral("%1 = %2 - %3 ;\n"), { variable, m->base, m->amount });
        text += profileLine(*m, variable, shortTpl, tail);
    }

    text += fill(QStringLiteral("//计算%1\n"), { commentText(in.glassHeightName) });
    // The glass height starts from the first profile's variable, not from the opening, so it
    // inherits the deductions made there; the glass width starts from the second profile in the
    // same way. Both profiles must be written before this.
    text += fill(QStringLiteral("%1 = %2 - %3 ;\n"), { gh, g, in.glassHeightAmount });
    text += fill(QStringLiteral("//计算%1\n"), { commentText(in.glassWidthName) });
    text += fill(QStringLiteral("%1 = %2 - %3 ;\n"), { gw, h, in.glassWidthAmount });
    if (in.simple)
        text += fill(QStringLiteral("输出玻璃(%1, %2, %3);\n"), { gh, gw, in.glassCount });
    else
        text += fill(QStringLiteral("输出玻璃(%1, %2, %3, %4, %5, '%6');\n"),
            { gh, gw, in.glassCount, color, glassSpec, literalBody(stockOf(in.glassStock)) });

    text += QStringLiteral("//配件\n");
    if (in.simple)
        text += fill(QStringLiteral("输出配件('%1', %2);\n"), { literalBody(in.lockName), in.lockCount });
    else
        text += fill(QStringLiteral("输出配件('%1', %2, %3, %4, '%5');\n"),
            { literalBody(in.lockName), in.lockCount, color, none, literalBody(in.lockName) });

    // Placed after profiles and glass so that row expressions can use their variables.
    text += quickRows(in, pinyin);

    text += QStringLiteral("\n");
    if (in.gridBars)
        // The grid bars follow the glass: name the glass variables, whatever the glass edits are called.
        text += fill(QStringLiteral("\n格条计算输入高= %1;\n格条计算输入宽= %2;\n"), { gh, gw });
    if (in.autoName) {
        text += QStringLiteral("\n//通过公式设置产品名称款式\n");
        text += fill(QStringLiteral("设置款式('%1');\n"), { literalBody(in.productCode) });
        text += fill(QStringLiteral("设置产品('%1');\n"), { literalBody(in.productName) });
    }
    if (in.price) {
        text += QStringLiteral("\n//自动设置单价\n");
        // Inserted unquoted as expressions, unlike the code and name above, which are literals.
        text += fill(QStringLiteral("设置单价(%1);\n"), { in.unitPrice });
        text += fill(QStringLiteral("设置最小面积(%1);\n"), { in.minArea });
    }
    if (in.productSize) {
        text += QStringLiteral("\n//计算成品门高\n");
        // The finished size also starts from the two profile variables, so an optional height
        // subtracted from the first one lowers the finished height too.
        text += fill(QStringLiteral("chengpinmengao = %1 - %2;\n"), { g, in.productHeightAmount });
        text += QStringLiteral("//计算成品门宽\n");
        text += fill(QStringLiteral("chengpinmenkuan = %1 - %2;\n"), { h, in.productWidthAmount });
        text += QStringLiteral("设置成品门尺寸(chengpinmengao,chengpinmenkuan,c);\n");
    }
    return { text, QString() };
}

}
