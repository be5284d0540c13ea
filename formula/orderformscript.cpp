/*
 * Turns a formula written in Chinese keywords into script text and supplies calls for that script
 * to make. translate rewrites the source and wraps it in with(make). Getters read the order form's
 * inputs by object name through the cache in widget, whose misses beginRun clears. The row methods
 * work out size, area and total and pass them through output to the parent, which has to be both
 * the form widget and an OrderFormHost. Methods that open a dialog hold a FormulaWatchdog::Pause,
 * so waiting for the user costs no run time.
 */
#include "orderformscript.h"
#include "designbox.h"
#include "formulawatchdog.h"
#include "glasspicker.h"
#include "globalparam.h"
#include "materialcolorpicker.h"
#include "materialspecpicker.h"
#include "moneytext.h"
#include "multiselectcmddlg.h"
#include "numberfield.h"
#include "orderformhost.h"
#include "paramlistpanel.h"
#include "sizetext.h"
#include "xinputdlg.h"
#include "xquestiondlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextEdit>

#include <cmath>

namespace {
// Literal replacements in this order; a later row sees what the earlier ones wrote.
const char* const keywordTable[][2] = {
    { "（", "(" },
    { "）", ")" },
    { "；", ";" },
    { "，", "," },
    { "“", "\"" },
    { "”", "\"" },
    { "÷", "/" },
    { "‘", "'" },
    { "’", "'" },
    { "格条计算输入高", "sys_getiaojisuanshurugao" },
    { "格条计算输入宽", "sys_getiaojisuanshurukuan" },
    { "输出格条", "ShuChuGeTiao" },
    { "输出型材", "XingCai" },
    { "输出长方形", "ChangFangXing" },
    { "输出梯形", "TiXing" },
    { "设置成品门尺寸", "ChengPinChiCun" },
    { "输入数字", "ShuRuShuZi" },
    { "输入文字", "ShuRuWenZi" },
    { "输出玻璃", "BoLi" },
    { "输入上亮", "getUpWindow()" },
    { "输入下亮", "getDownWindow()" },
    { "输入门高", "getDoorHeight()" },
    { "如果带上亮", "if(isWidthUpWindow())" },
    { "如果是门洞", "if(isDoorHole())" },
    { "如果是门", "if(isDoor()) " },
    { "设置最小面积", "setAreaLimt" },
    { "设置加工描述", "setDesc" },
    { "多项选择", "multiSelect" },
    { "多种选择", "multiSelect2" },
    { "选择锁", "selectLock" },
    { "面积四舍五入", "myAreaRound" },
    { "长度四舍五入", "myLengthRound" },
    { "设置加工环节", "setWorkSteps" },
    { "设置金额", "setMoney" },
    { "输出配件", "PeiJian" },
    { "配件", "PeiJian" },
    { "万能输出", "addOutItem" },
    { "输出空白", "addOutItem('','');" },
    { "输出", "addOutItem" },
    { "[", "<b>" },
    { "]", "</b>" },
    { "输入高", "getHeight()" },
    { "输入宽", "getWidth()" },
    { "门扇数", "getCount()" },
    { "门洞高", "getHeight()" },
    { "门洞宽", "getWidth()" },
    { "门套数", "getSuitCount()" },
    { "如果(门洞)", "if(isDoorHole())" },
    { "如果(门)", "if(isDoor())" },
    { "如果", "if" },
    { "否则", "else" },
    { "选择颜色", "getColor" },
    { "选择规格", "getSpec" },
    { "设置产品", "setProductName" },
    { "设置款式", "setProductCode" },
    { "产品自动命名", "setProductNameAuto();" },
    { "款式自动命名", "setProductCodeAuto();" },
    { "设置单价", "setPrice" },
    { "获取单价", "getPrice()" },
    { "询问", "ask" },
    { "大于", " > " },
    { "小于", " < " },
    { "不等于", " != " },
    { "等于", " == " },
};

struct Replacement {
    QString from;
    QString to;
};

// Converts the table once, on first use. Row order decides the result: 不等于 stands before 等于, so
// a不等于b gives a != b, and the punctuation rows come first, so 如果（门洞） becomes 如果(门洞) and then
// if(isDoorHole()).
const QVector<Replacement>& replacements()
{
    static const QVector<Replacement> rows = [] {
        QVector<Replacement> r;
        for (const auto& row : keywordTable)
            r.append({ QString::fromUtf8(row[0]), QString::fromUtf8(row[1]) });
        return r;
    }();
    return rows;
}

constexpr double pi = 3.141592653589793;

// Numbers in size texts and widgets: six significant digits, never in exponent form.
QString general(double v)
{
    return MoneyText::significant(v);
}

// Lengths of cutting-list rows follow the shared rounding mode.
double byMode(double v)
{
    return g_is4To5 ? roundByPrecision(v, LengthPrecision) : floorByPrecision(v, LengthPrecision);
}

}

OrderFormScript::OrderFormScript(QObject* parent)
    : QObject(parent)
{
}

// The order is fixed: system variables in front, quotes made plain, code and literals handled
// apart, the with block last. An empty script stays empty, with neither variables nor wrapper.
void OrderFormScript::translate(QString& text)
{
    if (text.isEmpty())
        return;
    prependSysVars(text);
    // Keywords become calls in the code only: a name typed between quotes reaches the cutting list as typed.
    // Square brackets become bold marks everywhere, as the descriptions written with them expect.
    // Full-width quotes delimit literals as plain ones do.
    text.replace(QChar(0x201C), QLatin1Char('"'));
    text.replace(QChar(0x201D), QLatin1Char('"'));
    text.replace(QChar(0x2018), QLatin1Char('\''));
    text.replace(QChar(0x2019), QLatin1Char('\''));
    QString out;
    QString code;
    // Translates the code gathered since the last literal and appends it. It must run before a
    // literal goes to out, or the pieces would change places.
    const auto flushCode = [&] {
        for (const Replacement& r : replacements())
            code.replace(r.from, r.to);
        out += code;
        code.clear();
    };
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && (next == QLatin1Char('/') || next == QLatin1Char('*'))) {
            // A comment is left as it is; a quote in it opens no literal.
            const bool line = next == QLatin1Char('/');
            int end = int(text.indexOf(line ? QStringLiteral("\n") : QStringLiteral("*/"), i + 2));
            end = end < 0 ? n : end + (line ? 0 : 2);
            code += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            flushCode();
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal: for the six characters 'a\'b' end moves through 1, 2, 4 and 5, then becomes
            // 6. An unclosed literal runs to the end of the text, and qMin pulls back an end that
            // a trailing backslash pushed past n.
            int end = i + 1;
            while (end < n && text.at(end) != c) {
                if (text.at(end) == QLatin1Char('\\'))
                    ++end;
                ++end;
            }
            end = qMin(end + 1, n);
            QString literal = text.mid(i, end - i);
            literal.replace(QLatin1Char('['), QStringLiteral("<b>"));
            literal.replace(QLatin1Char(']'), QStringLiteral("</b>"));
            out += literal;
            i = end;
            continue;
        }
        code += c;
        ++i;
    }
    flushCode();
    text = out;
    wrapWithMake(text);
}

// These lines run before the user's code, so the sys_ values are those at the start of the run,
// and an input that changes later does not alter them. They go in before wrapWithMake because
// their calls need make in scope too.
void OrderFormScript::prependSysVars(QString& text)
{
    text.prepend(QStringLiteral("sys_c = getCount();\n"
                                "sys_h = getHeight();\n"
                                "sys_w = getWidth();\n"
                                "sys_upWindow = getUpWindow(); \n"
                                "sys_downWindow = getDownWindow(); \n"
                                "sys_doorHeight = getDoorHeight();\n"));
}

// The with block lets a formula write getHeight() instead of make.getHeight(); it also rules out
// strict mode, which forbids with. The line break before the closing brace matters: a formula
// ending in a // comment would otherwise swallow the brace.
void OrderFormScript::wrapWithMake(QString& text)
{
    text = QStringLiteral("with(make) { \n") + text + QStringLiteral("\n}");
}

QWidget* OrderFormScript::form() const
{
    return qobject_cast<QWidget*>(parent());
}

template <typename T> T* OrderFormScript::widget(const char* name)
{
    // Formulas ask for the inputs hundreds of times a run: a search of the form's children, or
    // even a name made into a string, would cost more than the rest of the call.
    FoundWidget& found = widgets[name];
    // A miss is remembered like a hit, so an input the form lacks is searched for once and then
    // answered with null until beginRun.
    if (!found.widget && !found.missing && form()) {
        found.widget = form()->findChild<T*>(QString::fromLatin1(name));
        found.missing = !found.widget;
    }
    // There is one entry per name whatever T is, so the cast checks the type: an object found as
    // one class comes back null when asked for as an unrelated one.
    return qobject_cast<T*>(found.widget.data());
}

// Forgets the misses but keeps the hits, so a widget added since the last run can be found without
// searching again for the known ones.
void OrderFormScript::beginRun()
{
    for (FoundWidget& found : widgets)
        found.missing = false;
}

int OrderFormScript::intOf(const char* name)
{
    auto* edit = widget<QLineEdit>(name);
    return NumberField::toInt(edit);
}

// Takes the installation allowance off a size when its box is ticked. A setting of zero or below
// falls back to 3: 2000 becomes 1995 with a setting of 5 and 1997 with a setting of 0.
int OrderFormScript::reserved(int value)
{
    auto* box = widget<QAbstractButton>("cbLeftForInstall");
    if (box && box->isChecked())
        value -= g_left_for_install_len > 0 ? g_left_for_install_len : 3;
    return value;
}

// The pause lasts until the method returns, which is after the modal box has closed.
void OrderFormScript::printMsg(const QString& msg)
{
    FormulaWatchdog::Pause pause;
    QMessageBox::information(form(), QString(), msg, QMessageBox::Ok);
}

// The row methods end here. OrderFormHost is not a QObject class, so dynamic_cast is what reaches
// it from the parent. Without such a parent the row is dropped with a warning and the script runs
// on.
void OrderFormScript::output(const QString& name, const QString& size, double area, int count, double total,
    const QString& color, const QString& spec, const QString& itemName)
{
    auto* host = dynamic_cast<OrderFormHost*>(parent());
    if (!host) {
        qWarning("formula output without an order entry form: %s", qPrintable(name));
        return;
    }
    host->addOutItem(name, size, area, count, total, color, spec, itemName);
}

void OrderFormScript::addOutItem(const QString& name, const QString& size, double area, int count, double total,
    const QString& color, const QString& spec, const QString& itemName)
{
    output(name, size, area, count, total, color, spec, itemName);
}

void OrderFormScript::TianJiaHang(const QString& name, const QString& size, double area, int count, double total,
    const QString& color, const QString& spec, const QString& itemName)
{
    output(name, size, area, count, total, color, spec, itemName);
}

// The total is taken from the adjusted length, so size times count on the list matches it. With a
// LengthPrecision of 0, 1234.6 by 2 gives 1235 and 2470 when g_is4To5 is set, 1234 and 2468 when
// it is not.
void OrderFormScript::XingCai(
    const QString& name, double len, int count, const QString& color, const QString& spec, const QString& itemName)
{
    const double l = byMode(len);
    output(name, general(l), 0, count, l * count, color, spec, itemName);
}

// Rounds whatever g_is4To5 says, where XingCai would cut the length down in floor mode.
void OrderFormScript::ShuChuGeTiao(
    const QString& name, double len, int count, const QString& color, const QString& spec, const QString& itemName)
{
    const double l = roundByPrecision(len, LengthPrecision);
    output(name, general(l), 0, count, l * count, color, spec, itemName);
}

void OrderFormScript::ShuLiao(double len, int count, const QString& color, const QString& spec, const QString& itemName)
{
    const double l = byMode(len);
    output(QStringLiteral("竖料"), general(l), 0, count, l * count, color, spec, itemName);
}

namespace {
// Rails are cut in whole millimetres whatever the length precision.
int railLength(double quantity)
{
    if (g_is4To5)
        return int(roundByPrecision(quantity, 0));
    // The cast drops decimals the floor may leave: with a LengthPrecision of 1, 1234.56 becomes
    // 1234.5 and then 1234.
    return int(floorByPrecision(quantity, LengthPrecision));
}
}

void OrderFormScript::ShangHeng(
    double quantity, int count, const QString& color, const QString& spec, const QString& itemName)
{
    const int l = railLength(quantity);
    // The length is multiplied as a double, so the product cannot overflow an int.
    output(QStringLiteral("上横"), QString::number(l), 0, count, double(l) * count, color, spec, itemName);
}

void OrderFormScript::XiaHeng(
    double quantity, int count, const QString& color, const QString& spec, const QString& itemName)
{
    const int l = railLength(quantity);
    output(QStringLiteral("下横"), QString::number(l), 0, count, double(l) * count, color, spec, itemName);
}

void OrderFormScript::ShangXiaHeng(
    double quantity, int count, const QString& color, const QString& spec, const QString& itemName)
{
    const int l = railLength(quantity);
    output(QStringLiteral("上下横"), QString::number(l), 0, count, double(l) * count, color, spec, itemName);
}

// The size text puts height before width, both adjusted by byMode, while the area comes from the
// sizes as passed. ChangFangXing differs: it adjusts first and takes the area from the adjusted
// sizes.
void OrderFormScript::BoLi(
    double height, double width, int c, const QString& color, const QString& spec, const QString& itemName)
{
    const QString size = QStringLiteral("%1*%2").arg(general(byMode(height)), general(byMode(width)));
    const double area = SizeText::paneArea(width, height);
    output(QStringLiteral("玻璃"), size, area, c, area * c, color, spec, itemName);
}

void OrderFormScript::ChangFangXing(const QString& name, double height, double width, int c, const QString& color,
    const QString& spec, const QString& itemName)
{
    const double h = byMode(height);
    const double w = byMode(width);
    const double area = SizeText::paneArea(w, h);
    output(name, QStringLiteral("%1*%2").arg(general(h), general(w)), area, c, area * c, color, spec, itemName);
}

void OrderFormScript::TiXing(const QString& name, double a, double b, double h, double ang1, double ang2, int c,
    const QString& color, const QString& spec, const QString& itemName)
{
    // Sides 1000 and 600, height 500 and angles 90 and 60 read (1000+600)*500*(90,60). Angles are
    // rounded to whole degrees in both modes.
    const QString size = QStringLiteral("(%1+%2)*%3*(%4,%5)")
                             .arg(general(byMode(a)), general(byMode(b)), general(byMode(h)),
                                 general(roundByPrecision(ang1, 0)), general(roundByPrecision(ang2, 0)));
    // Half the sum of the sides times the height, then two factors of 0.001 to get from square
    // millimetres to square metres: the same sizes give 400000 and so 0.4. The unadjusted sizes
    // are used here.
    const double area = roundByPrecision((a + b) * h * 0.5 * 0.001 * 0.001, AreaPrecision);
    output(name, size, area, c, area * c, color, spec, itemName);
}

// Counted pieces have no size or area, so the total is the count itself. Spaces are removed from
// the name, and a name left empty also clears itemName.
void OrderFormScript::PeiJian(
    const QString& name, int count, const QString& color, const QString& spec, const QString& itemName)
{
    QString bare = name;
    bare.remove(QLatin1Char(' '));
    output(bare, QString(), 0, count, count, color, spec, bare.isEmpty() ? QString() : itemName);
}

void OrderFormScript::addAddOn(const QString& name, const QString& color, const QString& spec, int count)
{
    output(name, QString(), 0, count, count, color, spec, name);
}

// The installation allowance is already off this value, and so off sys_h; a formula that subtracts
// it again takes it off twice. getWidth works the same way.
int OrderFormScript::getHeight()
{
    return reserved(intOf("leHeight"));
}

int OrderFormScript::getWidth()
{
    return reserved(intOf("leWidth"));
}

// Read as entered: reserved is not applied to counts, the upper and lower windows or the door
// height.
int OrderFormScript::getCount()
{
    return intOf("leCount");
}

int OrderFormScript::getSuitCount()
{
    return intOf("leSuitCount");
}

int OrderFormScript::getUpWindow()
{
    return intOf("leUpWindow");
}

int OrderFormScript::getDownWindow()
{
    return intOf("leDownWindow");
}

int OrderFormScript::getDoorHeight()
{
    return intOf("leDoorHeight");
}

double OrderFormScript::getPrice()
{
    auto* edit = widget<QLineEdit>("lePrice");
    return NumberField::toDouble(edit);
}

// Writes to the form's field, so a later getPrice reads back the formatted text and not the double
// passed in.
void OrderFormScript::setPrice(double price)
{
    if (auto* edit = widget<QLineEdit>("lePrice"))
        edit->setText(MoneyText::text(price));
}

// A form without the widget answers false, as do the other yes-or-no getters below.
bool OrderFormScript::isWidthUpWindow()
{
    auto* box = widget<QGroupBox>("gbUpWindow");
    return box && box->isChecked();
}

bool OrderFormScript::isDoorHole()
{
    auto* button = widget<QAbstractButton>("rbDoorHole");
    return button && button->isChecked();
}

bool OrderFormScript::isDoor()
{
    auto* button = widget<QAbstractButton>("rbDoor");
    return button && button->isChecked();
}

// Reads the same box as reserved: when this is true, getHeight and getWidth have been reduced
// already.
bool OrderFormScript::isLeftForInstall()
{
    auto* box = widget<QAbstractButton>("cbLeftForInstall");
    return box && box->isChecked();
}

bool OrderFormScript::YuLiuAnZhuang()
{
    return isLeftForInstall();
}

void OrderFormScript::setProductName(const QString& name)
{
    if (auto* box = widget<QComboBox>("cbPdtName"))
        box->setEditText(name);
}

void OrderFormScript::setProductCode(const QString& code)
{
    if (auto* edit = widget<QLineEdit>("lePdtCode"))
        edit->setText(code);
}

void OrderFormScript::setProductNameAuto()
{
    if (auto* tile = widget<DesignBox>("designBox"))
        setProductName(tile->designName());
}

void OrderFormScript::setProductCodeAuto()
{
    if (auto* tile = widget<DesignBox>("designBox"))
        setProductCode(tile->designName());
}

// Height comes first: 2000, 800 and 2 give 2000*800*2. The numbers are written as passed, without
// reserved or byMode.
void OrderFormScript::setProductSize(int height, int width, int count)
{
    if (auto* edit = widget<QLineEdit>("lePdtSize"))
        edit->setText(QStringLiteral("%1*%2*%3").arg(height).arg(width).arg(count));
}

void OrderFormScript::ChengPinChiCun(int height, int widht, int count)
{
    setProductSize(height, widht, count);
}

void OrderFormScript::setAreaLimt(double a)
{
    if (auto* edit = widget<QLineEdit>("leAreaLimt"))
        edit->setText(MoneyText::text(a));
}

// Goes to the host and not to a widget. Without a host the call does nothing and, unlike output,
// gives no warning.
void OrderFormScript::setMoney(double m)
{
    if (auto* host = dynamic_cast<OrderFormHost*>(parent()))
        host->setMoney(m);
}

double OrderFormScript::myAreaRound(double v)
{
    return roundByPrecision(v, AreaPrecision);
}

double OrderFormScript::myLengthRound(double v)
{
    return roundByPrecision(v, LengthPrecision);
}

// Angles are in degrees, so sin(30) gives 0.5. Inside with(make) the bare name reaches this
// method, while Math.sin still takes radians.
double OrderFormScript::sin(double angle)
{
    return std::sin(pi * angle / 180);
}

double OrderFormScript::cos(double angle)
{
    return std::cos(pi * angle / 180);
}

double OrderFormScript::tan(double angle)
{
    return std::tan(pi * angle / 180);
}

// Gives degrees back, so asin(0.5) is 30; an x outside -1 to 1 gives NaN, which carries on into
// sizes computed from it.
double OrderFormScript::asin(double x)
{
    return std::asin(x) / pi * 180;
}

double OrderFormScript::acos(double x)
{
    return std::acos(x) / pi * 180;
}

double OrderFormScript::atan(double x)
{
    return std::atan(x) / pi * 180;
}

bool OrderFormScript::ask(const QString& qst)
{
    FormulaWatchdog::Pause pause;
    XQuestionDlg dlg(qst, form());
    return dlg.ask();
}

double OrderFormScript::ShuRuShuZi(const QString& msg, const QString& value)
{
    FormulaWatchdog::Pause pause;
    XInputDlg dlg(form());
    // A number prompt takes decimals: sizes and prices are asked here as well as counts.
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("leValue"));
    auto* validator = new NumberField::DecimalValidator(edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    dlg.setText(value);
    dlg.setLabelText(msg);
    // What the field shows is what the formula gets: a number it cannot read is marked and asked again.
    // The prompt is closed when its answer is read, so the refusal (told after the event that found it) is
    // told before the prompt asks again.
    while (dlg.exec() == QDialog::Accepted && NumberField::refuseUnacceptable({ edit }))
        QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    // Cancelling puts the suggested value back before the field is read: with 100 offered and 25
    // typed, the formula gets 100.
    if (dlg.result() != QDialog::Accepted)
        edit->setText(value);
    return NumberField::toDouble(edit);
}

double OrderFormScript::ShuRuChiCun(const QString& msg, const QString& value)
{
    return ShuRuShuZi(msg, value);
}

QString OrderFormScript::ShuRuWenZi(const QString& msg, const QString& value)
{
    FormulaWatchdog::Pause pause;
    XInputDlg dlg(form());
    dlg.setLabelText(msg);
    dlg.setText(value);
    // A text prompt takes any text, not only whole numbers.
    if (auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("leValue")))
        edit->setValidator(nullptr);
    dlg.exec();
    return dlg.text();
}

// A cancelled pick returns an empty string and leaves the form alone. An accepted one is also
// shown in the form's colour box, unless the tile holds a grid bar design.
QString OrderFormScript::getColor(const QString& info)
{
    FormulaWatchdog::Pause pause;
    bool accepted = false;
    const QString color = MaterialColorPicker::pick(form(), info, &accepted);
    if (!accepted)
        return QString();
    auto* tile = widget<DesignBox>("designBox");
    if (!(tile && tile->isGridBarDesign())) {
        // A colour absent from the box gives index -1, which leaves the box with no current entry;
        // the formula still receives the colour.
        if (auto* box = widget<QComboBox>("cbColor"))
            box->setCurrentIndex(box->findText(color, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    return color;
}

// Hands the choice to the formula without writing it to the form, unlike getColor.
QString OrderFormScript::getSpec(const QString& info)
{
    FormulaWatchdog::Pause pause;
    return MaterialSpecPicker::pick(form(), info);
}

QString OrderFormScript::getGlass()
{
    FormulaWatchdog::Pause pause;
    return GlassPicker::pick(form());
}

QString OrderFormScript::selectLock(const QString& info)
{
    FormulaWatchdog::Pause pause;
    return ParamListPanel::pick(form(), ParamListPanel::Lock, info);
}

// info goes in as item 0, so v1 to v9 sit at positions 1 to 9. Empty choices are passed along too,
// which keeps those positions fixed.
int OrderFormScript::multiSelect(const QString& info, const QString& v1, const QString& v2, const QString& v3,
    const QString& v4, const QString& v5, const QString& v6, const QString& v7, const QString& v8, const QString& v9)
{
    FormulaWatchdog::Pause pause;
    return MultiSelectCmdDlg::pickIndex(form(), { info, v1, v2, v3, v4, v5, v6, v7, v8, v9 });
}

QString OrderFormScript::multiSelect2(const QString& info, const QString& v1, const QString& v2, const QString& v3,
    const QString& v4, const QString& v5, const QString& v6, const QString& v7, const QString& v8, const QString& v9)
{
    FormulaWatchdog::Pause pause;
    return MultiSelectCmdDlg::pickText(form(), { info, v1, v2, v3, v4, v5, v6, v7, v8, v9 });
}

// Empty values are left out: 左, an empty one and 右 give [name:左,右]. A value that reads as a number
// is rounded to LengthPrecision, other text is kept as it is. The brackets are added at run time,
// after translate, so they are not turned into bold marks.
QString OrderFormScript::descTag(const QString& name, const QStringList& values)
{
    QString tag = QStringLiteral("[") + name;
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values.at(i);
        if (v.isEmpty())
            continue;
        tag += i == 0 ? QStringLiteral(":") : QStringLiteral(",");
        bool number = false;
        const double d = v.toDouble(&number);
        tag += number ? general(roundByPrecision(d, LengthPrecision)) : v;
    }
    return tag + QStringLiteral("]");
}

// append starts a new paragraph, so repeated calls add to the description instead of replacing it.
void OrderFormScript::setDesc(const QString& name, const QString& v1, const QString& v2, const QString& v3,
    const QString& v4, const QString& v5, const QString& v6, const QString& v7, const QString& v8, const QString& v9)
{
    if (auto* edit = widget<QTextEdit>("teDesc"))
        edit->append(descTag(name, { v1, v2, v3, v4, v5, v6, v7, v8, v9 }));
}

void OrderFormScript::setWorkSteps(const QString& s1, const QString& s2, const QString& s3, const QString& s4,
    const QString& s5, const QString& s6, const QString& s7, const QString& s8, const QString& s9, const QString& s10,
    const QString& s11, const QString& s12, const QString& s13, const QString& s14, const QString& s15,
    const QString& s16, const QString& s17, const QString& s18, const QString& s19, const QString& s20,
    const QString& s21, const QString& s22, const QString& s23, const QString& s24)
{
    auto* host = dynamic_cast<OrderFormHost*>(parent());
    if (!host)
        return;
    // Unused arguments arrive as empty names and are dropped here; removing duplicates is left to
    // the host, which is called even when no name remains.
    QStringList steps;
    for (const QString& s : { s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17, s18, s19, s20,
             s21, s22, s23, s24 })
        if (!s.isEmpty())
            steps << s;
    host->addWorkSteps(steps);
}
