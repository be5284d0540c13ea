#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The formula texts that the wizards write, as pure functions of what the user typed. No widget,
// no database: the dialogs gather their fields into these structures and show the error, if any.
namespace WizardText {

// What a generator gives: the text, or a sentence telling the user why no text can be written.
struct Result {
    QString text;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Makes a variable name from a Chinese name (the pinyin dictionary in the program, a table in tests).
using Pinyin = std::function<QString(const QString&)>;

// Fills "%1", "%2", ... in one pass: the n-th value replaces every occurrence of the n-th lowest
// marker number of the template ("%" and one or two digits). A marker inside a value stays as typed.
QString fill(const QString& tpl, const QStringList& values);

// A text as a single-quoted literal of the formula language: backslashes, quotes and line breaks
// are escaped, so a typed apostrophe cannot end the literal early; so are the curly quotes, full-width
// punctuation and brackets that the formula's translation would rewrite inside the literal.
QString quoted(const QString& text);

// A text put after "//": line breaks become blanks so that the rest cannot escape the comment.
QString commentText(const QString& text);

// Whether the text can name a formula variable (letters, digits, "_", "$"; no leading digit; no keyword).
bool isIdentifier(const QString& text);

// The most options a multiple choice of the formula language takes, and the most production steps.
constexpr int MaxChoices = 9;
constexpr int MaxSteps = 24;

// The prelude that names the door's height, width and leaf count.
QString prelude();

// One output statement of the six output wizards.
struct Output {
    enum Kind { Basic, ProxMatter, Glass, Addon, Rectangle, Echelon };
    Kind kind = Basic;
    QString name;
    QString size;
    QString area;
    QString count;
    QString subtotal;
    QString color;
    QString spec;
    QString itemName;
    bool pickColor = false;
    bool pickSpec = false;
};
Result output(const Output& in, const Pinyin& pinyin);

// A yes/no question with one statement for each answer.
QString ifAsk(const QString& question, const QString& yes, const QString& no);

// A number or text input kept in a variable.
Result input(bool number, const QString& prompt, const QString& defaultValue, const QString& variable);

// A choice among options with one block per option.
Result multiSelect(const QString& prompt, const QStringList& options);

// The production steps of a design.
Result processSteps(const QStringList& names);

// The quick formula generator's page.
struct QuickMaterial {
    QString name;
    QString base;
    QString amount;
    QString count;
    // The text of the material's stock button: an item name or the literal "仓库物料".
    QString stock;
};
struct QuickRow {
    QString name;
    QString expression;
    QString count;
    QString stock;
};
struct Quick {
    bool simple = true;
    bool pickColor = false;
    bool pickProxSpec = false;
    bool pickGlassSpec = false;
    bool drop = false;
    bool topLight = false;
    bool gridBars = true;
    bool autoName = true;
    bool price = true;
    bool productSize = true;
    QuickMaterial guangqi;
    QuickMaterial hengtou;
    QuickMaterial biankuang;
    QuickMaterial shanghua;
    QuickMaterial guidao;
    QString glassHeightName;
    QString glassHeightAmount;
    QString glassWidthName;
    QString glassWidthAmount;
    QString glassCount;
    QString glassStock;
    QString lockName;
    QString lockCount;
    QList<QuickRow> rows;
    QString productCode;
    QString productName;
    QString unitPrice;
    QString minArea;
    QString productHeightAmount;
    QString productWidthAmount;
};
// The page as its defaults leave it.
Quick quickDefaults();
Result quick(const Quick& in, const Pinyin& pinyin);
// The text of the page's extra rows, as quick() writes it after the lock.
QString quickRows(const Quick& in, const Pinyin& pinyin);
// A stock item the quick text links a row to by name, and whether the text picks the row's colour and
// spec when it runs; an unpicked one is written empty, which matches only items without it.
struct StockLink {
    QString item;
    bool colorPicked = false;
    bool specPicked = false;
};
// The links of the quick text, in the text's order; none for the simple text, which links nothing.
QList<StockLink> stockLinks(const Quick& in);
// An extra row's expression in formula syntax: "光企 - 10" gives "guangqi-10".
QString translateExpression(const QString& expression, const Pinyin& pinyin);

}
