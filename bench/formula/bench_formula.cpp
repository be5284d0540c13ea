// Times a formula as the order entry form runs it: a realistic formula of 200 lines with 30 outputs,
// translated and run 1,000 times in one design tile. Reported: the first run (engine, translation,
// compilation), the median and 90th percentile of the later runs, and the translation alone. The
// rows go to a form that keeps them in memory, so the figures leave out the rows' database writes;
// a second pass stores every row with one INSERT and is shown beside the bare INSERTs it makes.
// Floors measured in the same run: a bare engine calling a compiled one-statement function, an
// empty formula's run, a one-statement formula's run, and 30 bare INSERTs of a row. The form's
// description is cleared before each run, outside the time.
// Uses the server of $QUARN_TESTSERVER, or starts a private one for the run.

#include "benchsupport.h"
#include "designbox.h"
#include "globalparam.h"
#include "orderformhost.h"
#include "orderformscript.h"
#include "programdir.h"
#include "shippedschema.h"
#include "usermodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Bench;

namespace {

constexpr int runs = 1000;

// The widgets a formula reads and writes, and the rows: kept in memory, or each stored at once.
class BenchForm : public QWidget, public OrderFormHost {
public:
    BenchForm()
    {
        const QList<QPair<const char*, const char*>> inputs { { "leHeight", "2100" }, { "leWidth", "1800" },
            { "leCount", "4" }, { "leSuitCount", "1" }, { "leUpWindow", "400" }, { "leDownWindow", "0" },
            { "leDoorHeight", "1700" }, { "lePrice", "320" }, { "lePdtCode", "" }, { "lePdtSize", "" },
            { "leAreaLimt", "" } };
        for (const auto& input : inputs) {
            auto* edit = new QLineEdit(QString::fromUtf8(input.second), this);
            edit->setObjectName(QString::fromLatin1(input.first));
        }
        auto* color = new QComboBox(this);
        color->setObjectName(QStringLiteral("cbColor"));
        auto* name = new QComboBox(this);
        name->setObjectName(QStringLiteral("cbPdtName"));
        name->setEditable(true);
        desc = new QTextEdit(this);
        desc->setObjectName(QStringLiteral("teDesc"));
        tile = new DesignBox(this);
        tile->setObjectName(QStringLiteral("designBox"));
        script = new OrderFormScript(this);
    }

    void addOutItem(const QString& name, const QString& size, double area, int count, double total,
        const QString& color, const QString& spec, const QString& itemName) override
    {
        ++rows;
        if (!store)
            return;
        QSqlQuery& q = insert();
        q.addBindValue(1);
        q.addBindValue(name);
        q.addBindValue(size);
        q.addBindValue(area);
        q.addBindValue(count);
        q.addBindValue(total);
        q.addBindValue(color);
        q.addBindValue(spec);
        q.addBindValue(itemName);
        if (!q.exec())
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    }
    void setMoney(double) override { }
    void addWorkSteps(const QStringList&) override { }

    static QSqlQuery& insert()
    {
        static QSqlQuery q = [] {
            QSqlQuery query;
            query.prepare(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, "
                                         "`total`, `color`, `spec`, `item_name`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            return query;
        }();
        return q;
    }

    QTextEdit* desc;
    DesignBox* tile;
    OrderFormScript* script;
    int rows = 0;
    bool store = false;
};

// A sliding door's formula as designers write it: sizes worked out step by step, conditions on
// the door's options, comments, and 30 outputs (16 profiles, 4 panes, 6 fittings, 2 universal
// rows, 2 panels), a description tag, steps, price and product settings. 200 lines.
QString realisticFormula()
{
    QStringList lines {
        "// 推拉门 四扇 标准款",
        "h = 门洞高；",
        "w = 门洞宽；",
        "c = 门扇数；",
        "dj = 20;",
        "// 光企与边框",
        "guangqi = 输入高 - 45 - dj;",
        "biankuang = 输入高 - 0;",
        "hengtou = (输入宽 - 60) / c + 30;",
        "shanghua = 输入宽 - 10;",
        "xiahua = 输入宽 - 10;",
        "guidao = 输入宽 - 4;",
    };
    const char* const profiles[] = { "光企", "边框", "横头", "上滑", "下滑", "轨道", "勾企", "中横", "压线", "挡尘条",
        "上方", "下方", "中梃", "拼管", "扣条", "封边" };
    int n = 0;
    for (const char* p : profiles) {
        const QString name = QString::fromUtf8(p);
        lines << QStringLiteral("// %1").arg(name);
        lines << QStringLiteral("len%1 = (guangqi + hengtou * %2) / 2 - %3;").arg(n).arg(n % 3).arg(n * 2);
        lines
            << QStringLiteral("如果 (len%1 大于 3000) { len%1 = 3000; } 否则 { len%1 = 长度四舍五入(len%1); }").arg(n);
        lines << QStringLiteral("num%1 = 如果是门 ? 2 * c : c;")
                     .arg(n)
                     .replace(QStringLiteral("如果是门 ?"), QStringLiteral("isDoor() ?"));
        lines << QStringLiteral("输出型材('%1', len%2, num%2, '白色', '80');").arg(name).arg(n);
        ++n;
    }
    lines << "// 玻璃"
          << "bh = guangqi - 95;"
          << "bw = hengtou - 68;"
          << "如果带上亮 { shangliang = 输入上亮; } 否则 { shangliang = 0; }";
    for (int i = 0; i < 4; ++i) {
        lines << QStringLiteral("gh%1 = bh - %2 * 10 - shangliang / 4;").arg(i).arg(i);
        lines << QStringLiteral("gw%1 = bw - %2 * 5;").arg(i).arg(i);
        lines << QStringLiteral("mj%1 = 面积四舍五入(gh%1 * gw%1 / 1000000);").arg(i);
        lines << QStringLiteral("输出玻璃(gh%1, gw%1, c / 4 + %2, '', '5mm');").arg(i).arg(i % 2);
    }
    const char* const fittings[] = { "锁", "滑轮", "防撞块", "毛条", "螺丝", "封盖" };
    for (const char* f : fittings) {
        lines << QStringLiteral("// 配件 %1").arg(QString::fromUtf8(f));
        lines << QStringLiteral("输出配件('%1', c * 2);").arg(QString::fromUtf8(f));
    }
    lines << "// 纱网与密封"
          << "sw = (输入宽 - 50) * (输入高 - 50) / 1000000;"
          << "万能输出('纱网', 长度四舍五入(输入宽 - 50) + '*' + 长度四舍五入(输入高 - 50), 面积四舍五入(sw), 1, "
             "面积四舍五入(sw));"
          << "mf = (输入宽 + 输入高) * 2 / 1000;"
          << "万能输出('密封胶条', mf, 0, 1, mf);";
    lines << "// 面板"
          << "输出长方形('底板', 200, hengtou - 40, c);"
          << "输出长方形('顶板', 150, hengtou - 40, c);";
    lines << "// 价格与描述"
          << "area = 面积四舍五入(输入高 * 输入宽 / 1000000);"
          << "如果 (area 小于 1.5) { area = 1.5; }"
          << "price = 获取单价;"
          << "如果 (price 等于 0) { 设置单价(320); }"
          << "设置最小面积(1.5);"
          << "设置加工描述('尺寸', 输入高, 输入宽);"
          << "设置加工环节('下料', '组装', '包装');"
          << "产品自动命名"
          << "设置款式('TLM-4');"
          << "设置成品门尺寸(输入高 - 10, 输入宽 - 10, c);";
    // Worked-out values that designers keep for later lines, and the comments between them.
    int k = 0;
    while (lines.size() < 200) {
        lines << QStringLiteral("tmp%1 = Math.max(len%2, hengtou) + sin(30) * %1; // 备用尺寸%1").arg(k).arg(k % 16);
        ++k;
    }
    return lines.join(QLatin1Char('\n'));
}

int storeDesign(const QString& formula)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES (?, ?, '推拉门')"));
    q.addBindValue(QStringLiteral("款式%1").arg(formula.size()));
    q.addBindValue(formula);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toInt();
}

struct Figures {
    double first = 0;
    double median = 0;
    double p90 = 0;
    double max = 0;
};

// before runs ahead of each timed run, outside the time.
Figures timeRuns(const std::function<void()>& once, int count, const std::function<void()>& before = nullptr)
{
    QElapsedTimer timer;
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        if (before)
            before();
        timer.start();
        once();
        times << timer.nsecsElapsed() / 1e6;
    }
    Figures f;
    f.first = times.first();
    QList<double> later = times.mid(1);
    std::sort(later.begin(), later.end());
    f.median = later.at(later.size() / 2);
    f.p90 = later.at(later.size() * 9 / 10);
    f.max = later.last();
    return f;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-44s first %8.3f ms   later: median %7.4f ms, p90 %7.4f ms, max %7.3f ms\n", what, f.first, f.median,
        f.p90, f.max);
}

// A fresh form and tile, the design loaded, then the runs.
Figures runDesign(int id, bool store, int* rows = nullptr)
{
    BenchForm form;
    form.store = store;
    form.tile->loadInfo(id);
    const Figures f = timeRuns([&form] { form.tile->runScript(form.script); }, runs, [&form] { form.desc->clear(); });
    if (rows)
        *rows = form.rows / runs;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);

    makeProgramFolder(home.path());
    Server server;
    if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_formula")))
        return 1;
    {
        QString error;
        if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    reloadGlobalParameters();
    UserModel::currentUser()->loadByName(UserModel::superUserName());

    const QString formula = realisticFormula();
    const int lines = formula.count(QLatin1Char('\n')) + 1;
    const int realistic = storeDesign(formula);
    const int empty = storeDesign(QString());
    const int oneStatement = storeDesign(QStringLiteral("x = 1;"));
    // The same formula declaring its first name with "var": its names are the engine's globals.
    const int withVar = storeDesign(QStringLiteral("var ") + formula);
    if (realistic < 0 || empty < 0 || oneStatement < 0 || withVar < 0)
        return 1;

    std::printf("%d runs in one tile each; formula of %d lines, %d characters\n", runs, lines, int(formula.size()));
    const Figures translation = timeRuns(
        [&formula] {
            QString text = formula;
            OrderFormScript::translate(text);
        },
        runs);
    print("translation alone", translation);
    {
        QJSEngine engine;
        const QJSValue function = engine.evaluate(QStringLiteral("(function(){ x = 1; })"));
        print("floor: bare engine, compiled function x = 1", timeRuns([&function] { function.call(); }, runs));
    }
    print("floor: empty formula", runDesign(empty, false));
    print("floor: one-statement formula", runDesign(oneStatement, false));
    int rows = 0;
    print("realistic formula, rows in memory", runDesign(realistic, false, &rows));
    std::printf("  (%d rows a run)\n", rows);
    print("realistic formula with a top-level var", runDesign(withVar, false));

    // The rows' database writes: the same formula storing each row, and the bare INSERTs alone.
    const Figures stored = runDesign(realistic, true);
    print("realistic formula, each row INSERTed", stored);
    const Figures inserts = timeRuns(
        [rows] {
            for (int i = 0; i < rows; ++i) {
                QSqlQuery& q = BenchForm::insert();
                for (const QVariant& v : { QVariant(1), QVariant(QStringLiteral("光企")),
                         QVariant(QStringLiteral("2000")), QVariant(0.0), QVariant(4), QVariant(8000.0),
                         QVariant(QStringLiteral("白色")), QVariant(QStringLiteral("80")), QVariant(QString()) })
                    q.addBindValue(v);
                Bench::must(q.exec(), q);
            }
        },
        100);
    print("floor: the same number of bare INSERTs", inserts);

    run(QStringLiteral("DROP DATABASE quarn_bench_formula"));
    return 0;
}
