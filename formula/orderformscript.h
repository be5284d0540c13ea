#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class OrderFormHost;

// The object a running formula sees as "make": it reads the order entry form's inputs, writes its
// product settings and adds cutting-list rows through the form (found by the widgets' object names
// on the parent widget, and through OrderFormHost for what the form stores itself).
class OrderFormScript : public QObject {
    Q_OBJECT
public:
    // parent: the order entry form.
    explicit OrderFormScript(QObject* parent);

    // Rewrites formula text into runnable script: prelude, keyword table, "with(make)" wrapper. The
    // rounding mode the outputs read is the cached g_is4To5: loaded with the shared parameters at
    // login and replaced by its setter, so a change in the settings applies from the next run on.
    static void translate(QString& text);
    static void prependSysVars(QString& text);
    static void wrapWithMake(QString& text);
    // Lines the translation puts before the formula's first line.
    static constexpr int linesBeforeFormula = 7;

    Q_INVOKABLE void printMsg(const QString& msg);

    Q_INVOKABLE void addOutItem(const QString& name, const QString& size = QString(), double area = 0, int count = 0,
        double total = 0, const QString& color = QString(), const QString& spec = QString(),
        const QString& itemName = QString());
    Q_INVOKABLE void TianJiaHang(const QString& name, const QString& size = QString(), double area = 0, int count = 0,
        double total = 0, const QString& color = QString(), const QString& spec = QString(),
        const QString& itemName = QString());
    Q_INVOKABLE void XingCai(const QString& name, double len, int count, const QString& color = QString(),
        const QString& spec = QString(), const QString& itemName = QString());
    Q_INVOKABLE void ShuChuGeTiao(const QString& name, double len, int count, const QString& color = QString(),
        const QString& spec = QString(), const QString& itemName = QString());
    Q_INVOKABLE void ShuLiao(double len, int count, const QString& color = QString(), const QString& spec = QString(),
        const QString& itemName = QStringLiteral("型材"));
    Q_INVOKABLE void ShangHeng(double quantity, int count, const QString& color = QString(),
        const QString& spec = QString(), const QString& itemName = QStringLiteral("型材"));
    Q_INVOKABLE void XiaHeng(double quantity, int count, const QString& color = QString(),
        const QString& spec = QString(), const QString& itemName = QStringLiteral("型材"));
    Q_INVOKABLE void ShangXiaHeng(double quantity, int count, const QString& color = QString(),
        const QString& spec = QString(), const QString& itemName = QStringLiteral("型材"));
    Q_INVOKABLE void BoLi(double height, double width, int c, const QString& color = QString(),
        const QString& spec = QString(), const QString& itemName = QString());
    Q_INVOKABLE void ChangFangXing(const QString& name, double height, double width, int c,
        const QString& color = QString(), const QString& spec = QString(), const QString& itemName = QString());
    Q_INVOKABLE void TiXing(const QString& name, double a, double b, double h, double ang1, double ang2, int c,
        const QString& color = QString(), const QString& spec = QString(), const QString& itemName = QString());
    Q_INVOKABLE void PeiJian(const QString& name, int count = 1, const QString& color = QString(),
        const QString& spec = QString(), const QString& itemName = QString());
    Q_INVOKABLE void addAddOn(const QString& name, const QString& color, const QString& spec, int count);

    Q_INVOKABLE int getHeight();
    Q_INVOKABLE int getWidth();
    Q_INVOKABLE int getCount();
    Q_INVOKABLE int getSuitCount();
    Q_INVOKABLE int getUpWindow();
    Q_INVOKABLE int getDownWindow();
    Q_INVOKABLE int getDoorHeight();
    Q_INVOKABLE double getPrice();
    Q_INVOKABLE void setPrice(double price);
    Q_INVOKABLE bool isWidthUpWindow();
    Q_INVOKABLE bool isDoorHole();
    Q_INVOKABLE bool isDoor();
    Q_INVOKABLE bool isLeftForInstall();
    Q_INVOKABLE bool YuLiuAnZhuang();
    Q_INVOKABLE void setProductName(const QString& name);
    Q_INVOKABLE void setProductCode(const QString& code);
    Q_INVOKABLE void setProductNameAuto();
    Q_INVOKABLE void setProductCodeAuto();
    Q_INVOKABLE void setProductSize(int height, int width, int count);
    Q_INVOKABLE void ChengPinChiCun(int height, int widht, int count);
    Q_INVOKABLE void setAreaLimt(double a);
    Q_INVOKABLE void setMoney(double m);
    Q_INVOKABLE double myAreaRound(double v);
    Q_INVOKABLE double myLengthRound(double v);
    Q_INVOKABLE double sin(double angle);
    Q_INVOKABLE double cos(double angle);
    Q_INVOKABLE double tan(double angle);
    Q_INVOKABLE double asin(double x);
    Q_INVOKABLE double acos(double x);
    Q_INVOKABLE double atan(double x);

    Q_INVOKABLE bool ask(const QString& qst);
    Q_INVOKABLE double ShuRuShuZi(const QString& msg, const QString& value = QString());
    Q_INVOKABLE double ShuRuChiCun(const QString& msg, const QString& value = QString());
    Q_INVOKABLE QString ShuRuWenZi(const QString& msg, const QString& value = QString());
    Q_INVOKABLE QString getColor(const QString& info = QString());
    Q_INVOKABLE QString getSpec(const QString& info = QString());
    Q_INVOKABLE QString getGlass();
    Q_INVOKABLE QString selectLock(const QString& info = QString());
    Q_INVOKABLE int multiSelect(const QString& info, const QString& v1 = QString(), const QString& v2 = QString(),
        const QString& v3 = QString(), const QString& v4 = QString(), const QString& v5 = QString(),
        const QString& v6 = QString(), const QString& v7 = QString(), const QString& v8 = QString(),
        const QString& v9 = QString());
    Q_INVOKABLE QString multiSelect2(const QString& info, const QString& v1 = QString(), const QString& v2 = QString(),
        const QString& v3 = QString(), const QString& v4 = QString(), const QString& v5 = QString(),
        const QString& v6 = QString(), const QString& v7 = QString(), const QString& v8 = QString(),
        const QString& v9 = QString());
    Q_INVOKABLE void setDesc(const QString& name, const QString& v1 = QString(), const QString& v2 = QString(),
        const QString& v3 = QString(), const QString& v4 = QString(), const QString& v5 = QString(),
        const QString& v6 = QString(), const QString& v7 = QString(), const QString& v8 = QString(),
        const QString& v9 = QString());
    Q_INVOKABLE void setWorkSteps(const QString& s1 = QString(), const QString& s2 = QString(),
        const QString& s3 = QString(), const QString& s4 = QString(), const QString& s5 = QString(),
        const QString& s6 = QString(), const QString& s7 = QString(), const QString& s8 = QString(),
        const QString& s9 = QString(), const QString& s10 = QString(), const QString& s11 = QString(),
        const QString& s12 = QString(), const QString& s13 = QString(), const QString& s14 = QString(),
        const QString& s15 = QString(), const QString& s16 = QString(), const QString& s17 = QString(),
        const QString& s18 = QString(), const QString& s19 = QString(), const QString& s20 = QString(),
        const QString& s21 = QString(), const QString& s22 = QString(), const QString& s23 = QString(),
        const QString& s24 = QString());

    // Called before each run: the form may have gained a widget the last run did not find.
    void beginRun();

    // The description tag "[name:v1,v2...]" of setDesc, numbers rounded at the length precision.
    static QString descTag(const QString& name, const QStringList& values);

private:
    QWidget* form() const;
    template <typename T> T* widget(const char* name);
    int intOf(const char* name);
    int reserved(int value);
    void output(const QString& name, const QString& size, double area, int count, double total, const QString& color,
        const QString& spec, const QString& itemName);

    // The form's widgets by the name literals the functions use; a name not found is looked up
    // again at the next run only.
    struct FoundWidget {
        QPointer<QWidget> widget;
        bool missing = false;
    };
    QHash<const char*, FoundWidget> widgets;
};
