#include "columnfitter.h"
#include "fitdelegate.h"
#include "fitheaderview.h"
#include "moneydelegate.h"
#include "numberfield.h"
#include "testsupport.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLinearGradient>
#include <QPixmap>
#include <QProxyStyle>
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

namespace {

// Long enough to wrap in a narrow list.
const QString kLongWords = QStringLiteral("the frame of the sliding door takes four bars and two corner pieces "
                                          "cut at forty-five degrees on both ends");

// Two lists over one model, fitted the same way: one with the plain delegate and header, one with the
// fitting ones. Whatever a test changes it changes on both.
struct Pair {
    QStandardItemModel model;
    QTableView plain;
    QTableView fitted;

    Pair()
    {
        for (QTableView* view : views()) {
            view->setModel(&model);
            view->resize(600, 400);
        }
        FitDelegate::install(&fitted);
        FitHeaderView::install(&fitted);
    }
    QList<QTableView*> views() { return { &plain, &fitted }; }
    // Fits both lists; each column's width and each row's height in the fitted list equals the plain list's.
    void compare(const char* when)
    {
        for (QTableView* view : views()) {
            view->resizeColumnsToContents();
            view->resizeRowsToContents();
        }
        for (int column = 0; column < model.columnCount(); ++column)
            QVERIFY2(fitted.columnWidth(column) == plain.columnWidth(column),
                qPrintable(QStringLiteral("%1: column %2 is %3 wide, plainly %4")
                               .arg(QLatin1String(when))
                               .arg(column)
                               .arg(fitted.columnWidth(column))
                               .arg(plain.columnWidth(column))));
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY2(fitted.rowHeight(row) == plain.rowHeight(row),
                qPrintable(QStringLiteral("%1: row %2 is %3 high, plainly %4")
                               .arg(QLatin1String(when))
                               .arg(row)
                               .arg(fitted.rowHeight(row))
                               .arg(plain.rowHeight(row))));
    }
    int extent() { return fitted.columnWidth(0) + fitted.columnWidth(1) + fitted.rowHeight(0); }
};

QStandardItem* cell(const QString& text)
{
    return new QStandardItem(text);
}

// A style that leaves a cell room for its picture's largest size, as a style showing the picture whole
// on hovering would.
class PictureStyle : public QProxyStyle {
public:
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        QSize measured = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            type == CT_ItemViewItem && cell) {
            int widest = 0;
            for (const QSize& available : cell->icon.availableSizes())
                widest = qMax(widest, available.width());
            measured.rwidth() += widest;
        }
        return measured;
    }
};

// A style that counts the cells, or the header sections, it paints.
class PaintCountingStyle : public QProxyStyle {
public:
    explicit PaintCountingStyle(ControlElement counted = CE_ItemViewItem)
        : counted(counted)
    {
    }
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == counted)
            ++painted;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    const ControlElement counted;
    mutable int painted = 0;
};

// Two lists side by side in one window, alike but for their headers: the plain one's are the table's own,
// the other's are fitting headers of both orientations. Each pair of headers has a style that counts the
// sections it paints.
struct HeaderPair {
    QWidget window;
    QStandardItemModel model;
    QTableView plain;
    QTableView fitted;
    PaintCountingStyle plainStyle { QStyle::CE_Header };
    PaintCountingStyle fittedStyle { QStyle::CE_Header };

    HeaderPair(const QStringList& captions, int rows)
    {
        for (int row = 0; row < rows; ++row) {
            QList<QStandardItem*> items;
            for (int column = 0; column < captions.size(); ++column)
                items.append(new QStandardItem(QStringLiteral("料%1").arg(row * captions.size() + column)));
            model.appendRow(items);
        }
        model.setHorizontalHeaderLabels(captions);
        FitHeaderView::install(&fitted);
        FitHeaderView::install(&fitted, Qt::Vertical);
        auto* layout = new QHBoxLayout(&window);
        for (QTableView* view : { &plain, &fitted }) {
            view->setModel(&model);
            view->setFixedSize(460, 300);
            layout->addWidget(view);
            PaintCountingStyle* style = view == &plain ? &plainStyle : &fittedStyle;
            for (QHeaderView* header : headers(view))
                header->setStyle(style);
        }
    }
    static QList<QHeaderView*> headers(QTableView* view)
    {
        return { view->horizontalHeader(), view->verticalHeader() };
    }
    // Shows the window as the active one.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// A style that counts the cells, or the captions, it measures.
class CountingStyle : public QProxyStyle {
public:
    explicit CountingStyle(ContentsType counted = CT_ItemViewItem)
        : counted(counted)
    {
    }
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        if (type == counted)
            ++measured;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    const ContentsType counted;
    mutable int measured = 0;
};

void setStyleSheet(Pair& pair, const QString& sheet)
{
    for (QTableView* view : pair.views())
        view->setStyleSheet(sheet);
}

// A model's captions and row numbers as passed on by a proxy that counts how often they are asked.
class AskCountingProxy : public QIdentityProxyModel {
public:
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        ++asked;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    mutable int asked = 0;
};

// Fitting headers of both orientations over one model, each beside a plain header of its orientation over the
// same model: whatever a test changes it changes on both.
struct Headers {
    QStandardItemModel model;
    // Longer captions and more rows than the first model.
    QStandardItemModel other;
    AskCountingProxy shown;
    QHeaderView plainColumns { Qt::Horizontal };
    QHeaderView plainRows { Qt::Vertical };
    FitHeaderView columns { Qt::Horizontal };
    FitHeaderView rows { Qt::Vertical };

    Headers()
    {
        fill(&model, { QStringLiteral("订单号"), QStringLiteral("物料名称"), QStringLiteral("数量") }, 8);
        fill(&other,
            { QStringLiteral("订单号 (客户的)"), QStringLiteral("物料名称 (型材与玻璃)"), QStringLiteral("数量") },
            300);
        // A row whose number is shown larger: rows inserted or removed before it move it, after the first row, where
        // the headers' sort indicator stays.
        QFont large;
        large.setPointSize(24);
        model.setHeaderData(4, Qt::Vertical, large, Qt::FontRole);
        shown.setSourceModel(&model);
        for (QHeaderView* header : all())
            header->setModel(&shown);
    }
    static void fill(QStandardItemModel* model, const QStringList& captions, int rows)
    {
        for (int row = 0; row < rows; ++row) {
            QList<QStandardItem*> items;
            for (int column = 0; column < captions.size(); ++column)
                items.append(new QStandardItem(QStringLiteral("料%1").arg(row)));
            model->appendRow(items);
        }
        model->setHorizontalHeaderLabels(captions);
    }
    QList<QHeaderView*> all() { return { &plainColumns, &plainRows, &columns, &rows }; }
    QList<QHeaderView*> fitted() { return { &columns, &rows }; }
    QHeaderView* plainOf(const QHeaderView* header) { return header == &columns ? &plainColumns : &plainRows; }
    // What a header answers of its size and of each section's.
    static QList<int> answers(const QHeaderView* header)
    {
        const QSize hint = header->sizeHint();
        QList<int> sizes { hint.width(), hint.height() };
        for (int section = 0; section < header->count(); ++section)
            sizes << header->sectionSizeHint(section);
        return sizes;
    }
};

} // namespace

// Lists fitted to their contents: the fitting delegate and header remember the style's measure, and give
// exactly the plain delegate's and header's sizes, also after the texts, captions, fonts or style change.
class TestColumnFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void sameSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("pictureStyle");
        QTest::newRow("material name") << "料0" << true << false << false << false << 0 << false;
        QTest::newRow("colour") << "白" << true << false << false << false << 0 << false;
        QTest::newRow("empty") << "" << true << false << false << false << 0 << false;
        QTest::newRow("number") << "1234567.891" << true << false << false << false << int(Qt::AlignRight) << false;
        QTest::newRow("size") << "600 * 800" << true << false << false << false << 0 << false;
        QTest::newRow("long Chinese") << QString(80, QChar(u'余')) << true << false << false << false << 0 << false;
        QTest::newRow("long words, wrapped") << kLongWords << true << false << false << false << 0 << false;
        QTest::newRow("long words, one line") << kLongWords << false << false << false << false << 0 << false;
        QTest::newRow("two lines") << "规格/编号\n60系列" << true << false << false << false << 0 << false;
        QTest::newRow("bold") << "物料名称" << true << true << false << false << 0 << false;
        QTest::newRow("check box") << "已分配" << true << false << true << false << 0 << false;
        QTest::newRow("icon") << "型材" << true << false << false << true << 0 << false;
        QTest::newRow("everything") << kLongWords << true << true << true << true << int(Qt::AlignCenter) << false;
        // A style may measure the picture itself: two pictures shown at one size are two cells.
        QTest::newRow("two icons of one shown size") << "型材" << true << false << false << true << 0 << true;
    }
    // A column of the same text over many rows, beside columns of other texts: the first fit measures,
    // the second answers from memory, and both equal the plain delegate's.
    void sameSizes()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(bool, bold);
        QFETCH(bool, checkable);
        QFETCH(bool, icon);
        QFETCH(int, alignment);
        QFETCH(bool, pictureStyle);
        // Outlives the lists it measures for.
        PictureStyle style;
        Pair pair;
        QPixmap picture(12, 20);
        picture.fill(Qt::darkGreen);
        // Both shown at the list's 16 by 16; the second also holds a large picture.
        QPixmap small(16, 16);
        small.fill(Qt::darkGreen);
        QPixmap large(64, 64);
        large.fill(Qt::darkRed);
        QIcon oneSize(small);
        QIcon twoSizes(small);
        twoSizes.addPixmap(large);
        if (pictureStyle)
            for (QTableView* view : pair.views()) {
                view->setIconSize(QSize(16, 16));
                view->setStyle(&style);
            }
        for (int row = 0; row < 30; ++row) {
            QStandardItem* item = cell(text);
            if (bold) {
                QFont font;
                font.setBold(true);
                font.setPointSize(14);
                item->setFont(font);
            }
            if (checkable) {
                item->setCheckable(true);
                item->setCheckState(row % 2 ? Qt::Checked : Qt::Unchecked);
            }
            if (icon)
                item->setIcon(pictureStyle ? (row % 2 ? twoSizes : oneSize) : QIcon(picture));
            if (alignment)
                item->setTextAlignment(Qt::Alignment(alignment));
            pair.model.appendRow({ item, cell(QStringLiteral("料%1").arg(row % 3)), cell(QStringLiteral("白")) });
        }
        for (QTableView* view : pair.views())
            view->setWordWrap(wrap);
        pair.compare("first fit");
        pair.compare("second fit");
    }

    // A size the model gives for a cell is the cell's size, as with the plain delegate.
    void givenSize()
    {
        Pair pair;
        QStandardItem* item = cell(QStringLiteral("料0"));
        item->setSizeHint(QSize(333, 44));
        pair.model.appendRow({ item, cell(QStringLiteral("白")) });
        pair.compare("given");
        QVERIFY(pair.fitted.columnWidth(0) >= 333);
        QVERIFY(pair.fitted.rowHeight(0) >= 44);
    }

    // After a change the fitted sizes are measured anew, never remembered from before the change.
    void followsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("text") << "text";
        QTest::newRow("cell font") << "cell font";
        QTest::newRow("list font") << "list font";
        QTest::newRow("column narrower, text wraps") << "column narrower";
        QTest::newRow("style sheet") << "style sheet";
        QTest::newRow("style sheet changed twice") << "style sheet twice";
    }
    void followsChanges()
    {
        QFETCH(QString, change);
        Pair pair;
        for (int row = 0; row < 10; ++row)
            pair.model.appendRow({ cell(QStringLiteral("规格")), cell(kLongWords), cell(QStringLiteral("白")) });
        setStyleSheet(pair, QStringLiteral("QTableView::item { padding: 0px 2px; }"));
        for (QTableView* view : pair.views()) {
            view->resize(300, 400);
            view->show();
        }
        pair.compare("before");
        const int before = pair.extent();

        if (change == "text") {
            for (int row = 0; row < 10; ++row)
                pair.model.item(row, 0)->setText(QStringLiteral("规格/编号 60系列"));
        } else if (change == "cell font") {
            QFont font;
            font.setPointSize(20);
            for (int row = 0; row < 10; ++row)
                for (int column : { 0, 1 })
                    pair.model.item(row, column)->setFont(font);
        } else if (change == "list font") {
            for (QTableView* view : pair.views()) {
                QFont font = view->font();
                font.setPointSize(font.pointSize() * 2);
                view->setFont(font);
            }
        } else if (change == "column narrower") {
            // The rows' heights are measured in the columns as they are.
            const int height = pair.fitted.rowHeight(0);
            for (QTableView* view : pair.views()) {
                view->setColumnWidth(1, 200);
                view->resizeRowsToContents();
            }
            for (int row = 0; row < pair.model.rowCount(); ++row)
                QCOMPARE(pair.fitted.rowHeight(row), pair.plain.rowHeight(row));
            QVERIFY(pair.fitted.rowHeight(0) > height);
            return;
        } else {
            setStyleSheet(pair, QStringLiteral("QTableView::item { padding: 8px 30px; }"));
            if (change == "style sheet twice") {
                pair.compare("between");
                setStyleSheet(pair, QStringLiteral("QTableView::item { padding: 12px 50px; }"));
            }
        }
        pair.compare("after");
        QVERIFY2(pair.extent() > before, "the change makes the cells larger");
    }

    // Columns of empty lists are as wide as their captions, also after a caption, the header's font, its
    // sort indicator or its style sheet changes.
    void captions_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("caption") << "caption";
        QTest::newRow("caption font") << "caption font";
        QTest::newRow("header font") << "header font";
        QTest::newRow("sort indicator") << "sort indicator";
        QTest::newRow("style sheet") << "style sheet";
    }
    void captions()
    {
        QFETCH(QString, change);
        Pair pair;
        pair.model.setHorizontalHeaderLabels(
            { QStringLiteral("名称"), QStringLiteral("规格/编号"), QStringLiteral("物料名称"), QString() });
        setStyleSheet(pair, QStringLiteral("QHeaderView::section { padding: 0px 2px; }"));
        for (QTableView* view : pair.views())
            view->show();
        // The fitting header keeps the table's own header settings: sections click and highlight.
        QVERIFY(qobject_cast<FitHeaderView*>(pair.fitted.horizontalHeader()));
        QVERIFY(pair.fitted.horizontalHeader()->sectionsClickable());
        QVERIFY(pair.fitted.horizontalHeader()->highlightSections());
        pair.compare("before");
        pair.compare("again");
        const int before = pair.extent();
        if (change == "caption") {
            pair.model.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("名称 (长的型材名称)")));
        } else if (change == "caption font") {
            QFont font;
            font.setPointSize(24);
            pair.model.setHeaderData(0, Qt::Horizontal, font, Qt::FontRole);
            pair.model.setHeaderData(1, Qt::Horizontal, font, Qt::FontRole);
        } else if (change == "header font") {
            for (QTableView* view : pair.views()) {
                QFont font = view->horizontalHeader()->font();
                font.setPointSize(font.pointSize() * 2);
                view->horizontalHeader()->setFont(font);
            }
        } else if (change == "sort indicator") {
            for (QTableView* view : pair.views())
                view->horizontalHeader()->setSortIndicatorShown(true);
        } else {
            setStyleSheet(pair, QStringLiteral("QHeaderView::section { padding: 0px 40px; }"));
        }
        pair.compare("after");
        QVERIFY2(pair.extent() > before, "the change makes the captions wider");
    }

    void headerFollowsChanges_data()
    {
        QTest::addColumn<QString>("change");
        // Whether the change makes the plain headers answer otherwise.
        QTest::addColumn<bool>("remeasured");
        QTest::newRow("caption") << "caption" << true;
        QTest::newRow("caption font") << "caption font" << true;
        QTest::newRow("rows inserted before, longer row numbers") << "rows inserted" << true;
        QTest::newRow("rows removed before") << "rows removed" << true;
        QTest::newRow("rows sorted") << "rows sorted" << true;
        QTest::newRow("model reset with more rows") << "model reset" << true;
        // The table model tells the row number coming back in place of the row's mark with the row's cells.
        QTest::newRow("deleted row brought back") << "deleted row brought back" << true;
        QTest::newRow("sort indicator shown") << "sort indicator" << true;
        QTest::newRow("another model") << "another model" << true;
        QTest::newRow("header font") << "header font" << true;
        QTest::newRow("style sheet") << "style sheet" << true;
        // The header measures a caption alike at any alignment.
        QTest::newRow("default alignment") << "default alignment" << false;
    }
    // A header measured once and changed answers its size and each section's as a plain header over the same
    // model with the same settings, never a measure remembered from before the change.
    void headerFollowsChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, remeasured);
        Headers headers;
        // Ten rows, the last one's number the only one of two digits: marked deleted, it shows a narrower mark.
        QSqlTableModel table;
        if (change == "deleted row brought back") {
            QVERIFY(TestSupport::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS header_rows (id INT PRIMARY KEY)")));
            QVERIFY(TestSupport::exec(QStringLiteral("DELETE FROM header_rows")));
            QVERIFY(TestSupport::exec(
                QStringLiteral("INSERT INTO header_rows VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)")));
            table.setTable(QStringLiteral("header_rows"));
            table.setEditStrategy(QSqlTableModel::OnManualSubmit);
            QVERIFY(table.select());
            QCOMPARE(table.rowCount(), 10);
            QVERIFY(table.removeRow(9));
            headers.shown.setSourceModel(&table);
        }
        // Sorted, the rows take their numbers along.
        QSortFilterProxyModel sorted;
        if (change == "rows sorted") {
            sorted.setSourceModel(&headers.model);
            headers.shown.setSourceModel(&sorted);
        }
        QList<QList<int>> before;
        for (QHeaderView* fitted : headers.fitted()) {
            before << Headers::answers(headers.plainOf(fitted));
            QCOMPARE(Headers::answers(fitted), before.last());
        }

        if (change == "caption") {
            headers.model.setHeaderData(1, Qt::Horizontal, QStringLiteral("物料名称 (推拉门的外框料)"));
        } else if (change == "caption font") {
            QFont font;
            font.setPointSize(24);
            headers.model.setHeaderData(1, Qt::Horizontal, font, Qt::FontRole);
            headers.model.setHeaderData(5, Qt::Vertical, font, Qt::FontRole);
        } else if (change == "rows inserted") {
            headers.model.insertRows(2, 200);
        } else if (change == "rows removed") {
            headers.model.removeRows(1, 2);
        } else if (change == "rows sorted") {
            sorted.sort(0, Qt::DescendingOrder);
        } else if (change == "model reset") {
            headers.shown.setSourceModel(&headers.other);
        } else if (change == "deleted row brought back") {
            table.revertAll();
        } else {
            for (QHeaderView* header : headers.all()) {
                if (change == "sort indicator") {
                    header->setSortIndicatorShown(true);
                    header->setSortIndicator(1, Qt::AscendingOrder);
                } else if (change == "another model") {
                    header->setModel(&headers.other);
                } else if (change == "header font") {
                    QFont font = header->font();
                    font.setPointSize(font.pointSize() * 2);
                    header->setFont(font);
                } else if (change == "style sheet") {
                    header->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 6px 30px; }"));
                } else {
                    header->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
            }
        }
        QList<QList<int>> after;
        for (QHeaderView* fitted : headers.fitted()) {
            after << Headers::answers(headers.plainOf(fitted));
            QCOMPARE(Headers::answers(fitted), after.last());
        }
        QCOMPARE(after != before, remeasured);
    }

    // Every fit resizes sections, which makes a header measure its sections again for its size: a fitting header
    // asks the model for none of the captions and row numbers it measured before, and its size stays the plain
    // header's.
    void resizedHeaderAsksNoCaptionAgain()
    {
        Headers headers;
        for (QHeaderView* fitted : headers.fitted()) {
            fitted->sizeHint();
            headers.shown.asked = 0;
            for (int round = 0; round < 6; ++round) {
                fitted->resizeSection(round % fitted->count(), 60 + round);
                fitted->sizeHint();
            }
            QCOMPARE(headers.shown.asked, 0);
            QCOMPARE(fitted->sizeHint(), headers.plainOf(fitted)->sizeHint());
        }
    }

    // A long list is fitted to the rows on screen: each of them whole, after the first fit, after a refresh
    // with wider texts, and after scrolling to wider rows; a wide row far below does not widen the column
    // before it is scrolled to, and a column its user has set keeps its width.
    void fitsWhatIsOnScreen()
    {
        QStandardItemModel model;
        for (int row = 0; row < 2000; ++row)
            model.appendRow({ cell(QStringLiteral("料%1").arg(row % 7)), cell(QStringLiteral("白")) });
        model.item(600, 0)->setText(kLongWords);
        QTableView view;
        view.setModel(&model);
        view.setWordWrap(false);
        FitDelegate::install(&view);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ColumnFitter::fit(&view);
        QString why;
        QVERIFY2(TestSupport::wholeOnScreen(view, &why), qPrintable(why));
        QVERIFY(view.rowAt(view.viewport()->height() - 1) < 600);
        const QModelIndex wide = model.index(600, 0);
        QVERIFY(view.columnWidth(0) < view.sizeHintForIndex(wide).width());

        for (int row = 0; row < 40; ++row)
            model.item(row, 0)->setText(QStringLiteral("料%1 推拉门的外框料加长").arg(row));
        ColumnFitter::fit(&view);
        QVERIFY2(TestSupport::wholeOnScreen(view, &why), qPrintable(why));

        const int userWidth = view.horizontalHeader()->minimumSectionSize() + 1;
        QVERIFY(userWidth != view.columnWidth(1));
        view.setColumnWidth(1, userWidth);
        model.item(590, 1)->setText(QStringLiteral("象牙白色的型材"));
        view.scrollTo(wide, QAbstractItemView::PositionAtCenter);
        QVERIFY(view.rowAt(view.viewport()->height() / 2) > 560);
        QVERIFY(view.columnWidth(0) >= view.sizeHintForIndex(wide).width());
        QCOMPARE(view.columnWidth(1), userWidth);
    }

    void oneLineTextsMeasuredFromTheirLayout_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("fewerMeasures");
        QTest::newRow("plain") << "plain" << true;
        QTest::newRow("numbers to the right") << "right" << true;
        QTest::newRow("bold, larger font") << "bold" << true;
        QTest::newRow("padded by a style sheet") << "padded" << true;
        QTest::newRow("another font for the cells in a style sheet") << "sheet font" << false;
        QTest::newRow("a style whose room depends on the text") << "by text" << false;
    }
    // Texts of one line not met before are measured from their laid-out text plus what the style was seen
    // to add in cells of the same look: every column and row is as the plain delegate fits it, also where
    // the style adds more for a longer text or measures in a font of its own, and the style measures fewer
    // cells where what it adds is the same for every text.
    void oneLineTextsMeasuredFromTheirLayout()
    {
        QFETCH(QString, look);
        QFETCH(bool, fewerMeasures);
        // Room for each character of the text, as a style that pads every glyph would leave.
        class TextRoomStyle : public CountingStyle {
        public:
            QSize sizeFromContents(
                ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
            {
                QSize measured = CountingStyle::sizeFromContents(type, option, size, widget);
                if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
                    type == CT_ItemViewItem && cell)
                    measured.rwidth() += 3 * int(cell->text.size());
                return measured;
            }
        };
        TextRoomStyle byText;
        CountingStyle counting;
        CountingStyle& style = look == QLatin1String("by text") ? byText : counting;
        FitDelegate(nullptr).forgetSizes();
        Pair pair;
        const QStringList names { QStringLiteral("断桥铝合金平开窗"), QStringLiteral("W"), QStringLiteral("白色 PVC"),
            QStringLiteral("Ω 60系列 推拉门"), QStringLiteral("料") };
        constexpr int rows = 40;
        for (int row = 0; row < rows; ++row) {
            QList<QStandardItem*> items { cell(names.at(row % names.size()) + QString(row / 5 + 1, QChar(u'门'))),
                cell(NumberField::significant(1234.5 * row * row)), cell(QStringLiteral("订单%1").arg(row * 731)) };
            if (look == QLatin1String("right"))
                items.at(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (look == QLatin1String("bold")) {
                QFont font;
                font.setBold(true);
                font.setPointSize(14);
                for (QStandardItem* item : items)
                    item->setFont(font);
            }
            pair.model.appendRow(items);
        }
        for (QTableView* view : pair.views()) {
            view->setStyle(&style);
            if (look == QLatin1String("padded"))
                view->setStyleSheet(QStringLiteral("QTableView::item { padding: 3px 7px; }"));
            if (look == QLatin1String("sheet font"))
                view->setStyleSheet(QStringLiteral("QTableView::item { font: 22pt; }"));
        }
        style.measured = 0;
        pair.fitted.resizeColumnsToContents();
        const int measured = style.measured;
        pair.compare("fitted");
        if (fewerMeasures)
            QVERIFY2(measured < rows, qPrintable(QStringLiteral("%1 cells measured by the style").arg(measured)));
    }

    void oneLineCellsPaintedAsThePlainDelegatePaints_data()
    {
        QTest::addColumn<QString>("cells");
        QTest::newRow("plain") << "plain";
        QTest::newRow("numbers to the right") << "right";
        QTest::newRow("centred") << "centred";
        QTest::newRow("selected") << "selected";
        QTest::newRow("bold, larger font") << "bold";
        QTest::newRow("coloured text") << "coloured";
        QTest::newRow("disabled list") << "disabled";
        QTest::newRow("padded by a style sheet") << "padded";
        QTest::newRow("another font and colour for the cells in a style sheet") << "sheet font";
        QTest::newRow("right to left") << "right to left";
    }
    // A cell of one line of text is drawn from its laid-out text, and looks as the plain delegate paints it.
    void oneLineCellsPaintedAsThePlainDelegatePaints()
    {
        QFETCH(QString, cells);
        Pair pair;
        for (int row = 0; row < 12; ++row) {
            QList<QStandardItem*> items { cell(QStringLiteral("断桥铝合金平开窗 %1").arg(row)),
                cell(NumberField::significant(1234.5 * row * row)), cell(QStringLiteral("W%1 白色 (%2)").arg(row * 37).arg(row)) };
            for (QStandardItem* item : items) {
                if (cells == QLatin1String("right"))
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (cells == QLatin1String("centred"))
                    item->setTextAlignment(Qt::AlignCenter);
                if (cells == QLatin1String("coloured"))
                    item->setForeground(QColor(200, 30, 30));
                if (cells == QLatin1String("bold")) {
                    QFont font;
                    font.setBold(true);
                    font.setPointSize(14);
                    item->setFont(font);
                }
            }
            pair.model.appendRow(items);
        }
        for (QTableView* view : pair.views()) {
            view->setFocusPolicy(Qt::NoFocus);
            view->setEnabled(cells != QLatin1String("disabled"));
            if (cells == QLatin1String("right to left"))
                view->setLayoutDirection(Qt::RightToLeft);
            if (cells == QLatin1String("padded"))
                view->setStyleSheet(QStringLiteral("QTableView::item { padding: 3px 7px; }"));
            if (cells == QLatin1String("sheet font"))
                view->setStyleSheet(QStringLiteral("QTableView::item { font: 15pt; color: #1060a0; }"));
            view->resizeColumnsToContents();
            // Room beside the texts, for the alignments to show.
            for (int column = 0; column < 3; ++column)
                view->setColumnWidth(column, view->columnWidth(column) + 41);
            view->resizeRowsToContents();
            if (cells == QLatin1String("selected"))
                view->selectRow(2);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        QCOMPARE(pair.fitted.columnWidth(0), pair.plain.columnWidth(0));
        const QImage fitted = pair.fitted.viewport()->grab().toImage();
        QVERIFY(fitted == pair.plain.viewport()->grab().toImage());
    }

    // The sizes are the program's: a list built again with the same look measures no cell it has shown.
    // One row added to a fitted list widens the columns its cells need, leaves the others as fitted, and keeps a
    // column its user has set.
    void rowAddedWidensItsColumns()
    {
        QStandardItemModel model;
        for (int row = 0; row < 3; ++row)
            model.appendRow(
                { cell(QStringLiteral("料%1").arg(row)), cell(QStringLiteral("白")), cell(QStringLiteral("60")) });
        QTableView view;
        view.setModel(&model);
        view.setWordWrap(false);
        FitDelegate::install(&view);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ColumnFitter::fit(&view);
        const int colour = view.columnWidth(1);
        const int userWidth = view.horizontalHeader()->minimumSectionSize() + 1;
        view.setColumnWidth(2, userWidth);
        model.appendRow({ cell(kLongWords), cell(QStringLiteral("白")), cell(QStringLiteral("60x45 加厚的型材")) });
        ColumnFitter::fitRow(&view, 3);
        QVERIFY(view.columnWidth(0) >= view.sizeHintForIndex(model.index(3, 0)).width());
        QCOMPARE(view.columnWidth(1), colour);
        QCOMPARE(view.columnWidth(2), userWidth);
    }

    void listBuiltAgainMeasuresNothing_data()
    {
        QTest::addColumn<QString>("measured");
        QTest::newRow("cells") << "cells";
        QTest::newRow("captions") << "captions";
        QTest::newRow("row numbers") << "row numbers";
    }
    // A list built again, as in a window opened again, measures neither the cells nor the captions nor the
    // row numbers it measured before: the memory is the program's, not the list's. Its row numbers take
    // the plain header's room.
    void listBuiltAgainMeasuresNothing()
    {
        QFETCH(QString, measured);
        const bool cells = measured == QLatin1String("cells");
        const bool rowNumbers = measured == QLatin1String("row numbers");
        CountingStyle style(cells ? QStyle::CT_ItemViewItem : QStyle::CT_HeaderSection);
        QStandardItemModel model;
        for (int row = 0; row < 50; ++row)
            model.appendRow({ cell(QStringLiteral("料%1").arg(row)), cell(QStringLiteral("白")) });
        // Captions no other test measured.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        model.setHorizontalHeaderLabels(
            { QStringLiteral("再次打开的名称") + tag, QStringLiteral("再次打开的颜色") + tag });
        QTableView plain;
        plain.setModel(&model);
        int counts[2] = { 0, 0 };
        for (int& count : counts) {
            style.measured = 0;
            QTableView view;
            view.setObjectName(QStringLiteral("items"));
            FitHeaderView::install(&view);
            if (rowNumbers) {
                FitHeaderView::install(&view, Qt::Vertical);
                view.verticalHeader()->setStyle(&style);
            } else {
                view.setStyle(&style);
                view.horizontalHeader()->setStyle(&style);
            }
            view.setModel(&model);
            FitDelegate::install(&view);
            view.resize(400, 300);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            ColumnFitter::fit(&view);
            count = style.measured;
            if (rowNumbers) {
                QVERIFY(qobject_cast<FitHeaderView*>(view.verticalHeader()));
                QCOMPARE(view.verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
            }
        }
        QVERIFY(counts[0] > 0);
        QCOMPARE(counts[1], 0);
    }

    void paintedCellsComeAgain_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::newRow("plain") << "plain";
        QTest::newRow("coloured") << "coloured";
        QTest::newRow("alternating") << "alternating";
        QTest::newRow("selected, the current one with focus") << "selected";
        QTest::newRow("check boxes and pictures") << "decorated";
        QTest::newRow("texts shortened") << "shortened";
    }
    // A list painted again, as when it is shown again, stepped back to or uncovered, copies the cells it
    // painted: the style paints none of them again, and the list looks as a list of the same cells whose
    // delegate paints every cell itself, on a background the copies cannot go on (a gradient of the same
    // colour), whatever colours, selection, focus or decoration its cells have.
    void paintedCellsComeAgain()
    {
        QFETCH(QString, rows);
        PaintCountingStyle style;
        Pair pair;
        QTableView& fitted = pair.fitted;
        QTableView direct;
        direct.setModel(&pair.model);
        FitDelegate::install(&direct);
        QPalette palette = direct.viewport()->palette();
        QLinearGradient sameColour(0, 0, 1, 1);
        sameColour.setColorAt(0, palette.color(QPalette::Base));
        sameColour.setColorAt(1, palette.color(QPalette::Base));
        palette.setBrush(QPalette::Base, sameColour);
        direct.viewport()->setPalette(palette);
        QPixmap picture(12, 12);
        picture.fill(Qt::darkGreen);
        for (int row = 0; row < 20; ++row) {
            QList<QStandardItem*> items { cell(QStringLiteral("订单%1").arg(row)),
                cell(QStringLiteral("断桥铝合金平开窗")), cell(NumberField::significant(1234.5 * row)) };
            items.at(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (rows == QLatin1String("coloured"))
                for (QStandardItem* item : items)
                    item->setBackground(row % 3 ? QColor(210, 230, 210) : QColor(220, 240, 80));
            if (rows == QLatin1String("decorated")) {
                items.at(0)->setCheckable(true);
                items.at(0)->setCheckState(row % 2 ? Qt::Checked : Qt::Unchecked);
                items.at(1)->setIcon(QIcon(picture));
            }
            pair.model.appendRow(items);
        }
        for (QTableView* view : { &fitted, &direct }) {
            view->setStyle(&style);
            view->setAlternatingRowColors(rows == QLatin1String("alternating"));
            view->resize(600, 400);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
            ColumnFitter::fit(view);
            if (rows == QLatin1String("shortened"))
                view->setColumnWidth(1, view->columnWidth(1) / 2);
            if (rows == QLatin1String("selected")) {
                view->selectRow(3);
                view->setCurrentIndex(pair.model.index(3, 1));
            }
        }
        QCOMPARE(direct.columnWidth(1), fitted.columnWidth(1));
        // Each list is painted as the active window, with the focus.
        const auto focused = [](QTableView& view) {
            view.activateWindow();
            view.setFocus();
            return QTest::qWaitForWindowActive(&view) && view.hasFocus();
        };
        QVERIFY(focused(fitted));
        const QImage first = fitted.viewport()->grab().toImage();
        style.painted = 0;
        const QImage again = fitted.viewport()->grab().toImage();
        // Only the current cell, with its focus frame, is painted anew.
        QVERIFY(fitted.currentIndex().isValid());
        QCOMPARE(style.painted, 1);
        QVERIFY(again == first);
        QVERIFY(focused(direct));
        QVERIFY(again == direct.viewport()->grab().toImage());
        QVERIFY(style.painted > 0);
    }

    void cellChangedAfterItsFitIsPaintedAsItNowIs_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another text") << "text";
        QTest::newRow("another row colour") << "background";
        QTest::newRow("a row put in above") << "row above";
        QTest::newRow("the list's text colour") << "palette";
        QTest::newRow("the list's font") << "font";
        QTest::newRow("the list's font in a style sheet") << "sheet";
    }
    // A list fitted and then changed, by its model or on the list itself, paints its cells as they now are,
    // as the plain delegate paints them: nothing measured or painted before the change stands in. A new
    // font gives the captions their new height, as plain headers have it: the list's cells stand where the
    // plain list's do.
    void cellChangedAfterItsFitIsPaintedAsItNowIs()
    {
        QFETCH(QString, change);
        Pair pair;
        for (int row = 0; row < 8; ++row) {
            QList<QStandardItem*> items { cell(QStringLiteral("订单%1").arg(row)), cell(QStringLiteral("平开窗")),
                cell(NumberField::significant(12.5 * row)) };
            items.at(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            pair.model.appendRow(items);
        }
        for (QTableView* view : pair.views()) {
            view->setFocusPolicy(Qt::NoFocus);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        for (QTableView* view : pair.views()) {
            ColumnFitter::fit(view);
            // The same room whatever the change, for the pictures to compare.
            for (int column = 0; column < 3; ++column)
                view->setColumnWidth(column, 120);
        }
        if (change == QLatin1String("text"))
            pair.model.item(3, 0)->setText(QStringLiteral("改过的订单"));
        if (change == QLatin1String("background"))
            for (int column = 0; column < 3; ++column)
                pair.model.item(2, column)->setBackground(QColor(210, 230, 210));
        if (change == QLatin1String("row above"))
            pair.model.insertRow(0, { cell(QStringLiteral("新订单")), cell(QStringLiteral("推拉门")), cell(QStringLiteral("7")) });
        for (QTableView* view : pair.views()) {
            if (change == QLatin1String("palette")) {
                QPalette palette = view->palette();
                palette.setColor(QPalette::Text, QColor(160, 20, 20));
                view->setPalette(palette);
            }
            if (change == QLatin1String("font")) {
                QFont font = view->font();
                font.setPointSize(font.pointSize() + 3);
                view->setFont(font);
            }
            if (change == QLatin1String("sheet"))
                view->setStyleSheet(QStringLiteral("font: 12pt;"));
        }
        const QImage fitted = pair.fitted.viewport()->grab().toImage();
        QVERIFY(fitted == pair.plain.viewport()->grab().toImage());
    }

    // A list printed or drawn anywhere but on its screen draws its cells' texts as texts, not as copies
    // of what the screen showed.
    void listDrawnElsewhereDrawsItsTexts()
    {
        Pair pair;
        for (int row = 0; row < 10; ++row)
            pair.model.appendRow({ cell(QStringLiteral("订单%1").arg(row)), cell(QStringLiteral("断桥铝合金平开窗")) });
        QTableView& fitted = pair.fitted;
        // No cell has the focus frame, which the style may draw from a picture of its own.
        fitted.setFocusPolicy(Qt::NoFocus);
        fitted.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fitted));
        ColumnFitter::fit(&fitted);
        // Painted on its screen first, so its cells are there to copy.
        fitted.viewport()->grab();
        int pictures = -1;
        const QString drawn = TestSupport::drawnText(fitted.viewport(), &pictures);
        for (int row = 0; row < 10; ++row)
            QVERIFY2(drawn.contains(QStringLiteral("订单%1断桥铝合金平开窗").arg(row)), qPrintable(drawn));
        QCOMPARE(pictures, 0);
    }

    void paintedSectionsComeAgain_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("state");
        const QStringList chinese { QStringLiteral("订单号"), QStringLiteral("物料名称"), QStringLiteral("规格/编号"),
            QStringLiteral("数量") };
        const QStringList latin { QStringLiteral("Order"), QStringLiteral("Material"), QStringLiteral("Size"),
            QStringLiteral("Count") };
        // The rows after the first show the same captions at the same sizes in another state: a section
        // remembered without that state would be copied from the rows before.
        QTest::newRow("plain") << latin << 30 << "plain";
        QTest::newRow("Chinese captions") << chinese << 30 << "plain";
        QTest::newRow("sorted column") << chinese << 30 << "sorted";
        QTest::newRow("sorted the other way") << chinese << 30 << "sorted descending";
        QTest::newRow("selected row highlighted") << chinese << 30 << "selected row";
        QTest::newRow("selected column highlighted") << chinese << 30 << "selected column";
        QTest::newRow("inactive window") << chinese << 30 << "inactive";
        QTest::newRow("right to left") << chinese << 30 << "right to left";
        QTest::newRow("row numbers, scrolled down") << chinese << 400 << "scrolled";
    }
    // A header painted again, as after every refresh of its list, copies the sections it painted: the
    // style paints none of them again, and the header looks as the table's own header in the same state.
    void paintedSectionsComeAgain()
    {
        QFETCH(QStringList, captions);
        QFETCH(int, rows);
        QFETCH(QString, state);
        HeaderPair pair(captions, rows);
        QWidget other;
        if (state == QLatin1String("right to left"))
            pair.window.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(pair.show());
        if (state == QLatin1String("inactive")) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        for (QTableView* view : { &pair.plain, &pair.fitted }) {
            if (state.startsWith(QLatin1String("sorted"))) {
                view->horizontalHeader()->setSortIndicatorShown(true);
                view->horizontalHeader()->setSortIndicator(
                    1, state.endsWith(QLatin1String("descending")) ? Qt::DescendingOrder : Qt::AscendingOrder);
            } else if (state == QLatin1String("selected row")) {
                view->selectRow(3);
            } else if (state == QLatin1String("selected column")) {
                view->selectColumn(2);
            } else if (state == QLatin1String("scrolled")) {
                view->scrollTo(pair.model.index(rows / 2, 0), QAbstractItemView::PositionAtCenter);
            }
        }
        QCOMPARE(pair.fitted.verticalHeader()->width(), pair.plain.verticalHeader()->width());
        for (int orientation : { 0, 1 }) {
            QHeaderView* fitted = HeaderPair::headers(&pair.fitted).at(orientation);
            QHeaderView* plain = HeaderPair::headers(&pair.plain).at(orientation);
            QVERIFY(qobject_cast<FitHeaderView*>(fitted));
            const QImage first = fitted->viewport()->grab().toImage();
            pair.fittedStyle.painted = 0;
            const QImage again = fitted->viewport()->grab().toImage();
            QCOMPARE(pair.fittedStyle.painted, 0);
            QVERIFY(again == first);
            pair.plainStyle.painted = 0;
            QVERIFY(again == plain->viewport()->grab().toImage());
            QVERIFY(pair.plainStyle.painted > 0);
        }
    }

    // A header printed or drawn anywhere but on its screen, with the list around it, draws its captions
    // and row numbers as texts, as the table's own header does, not as copies of what the screen showed.
    void headerDrawnElsewhereDrawsItsTexts()
    {
        HeaderPair pair({ QStringLiteral("订单号"), QStringLiteral("物料名称") }, 5);
        QVERIFY(pair.show());
        // Painted on its screen first, so its sections are there to copy.
        for (QHeaderView* header : HeaderPair::headers(&pair.fitted))
            header->viewport()->grab();
        int pictures[2] = { -1, -1 };
        TestSupport::drawnText(&pair.plain, &pictures[0]);
        const QString fitted = TestSupport::drawnText(&pair.fitted, &pictures[1]);
        for (const QString& text : { QStringLiteral("订单号物料名称"), QStringLiteral("12345") })
            QVERIFY2(fitted.contains(text), qPrintable(fitted));
        QCOMPARE(pictures[1], pictures[0]);
        for (int orientation : { 0, 1 })
            QCOMPARE(TestSupport::drawnText(HeaderPair::headers(&pair.fitted).at(orientation), &pictures[1]),
                TestSupport::drawnText(HeaderPair::headers(&pair.plain).at(orientation), &pictures[0]));
    }

    // Money columns show money and are fitted to the money text, other numbers to their text without
    // exponent, texts as they are.
    void moneyColumns()
    {
        QSqlQueryModel query;
        query.setQuery(QStringLiteral("SELECT 1234567.891 AS `price`, '白' AS `color`, 1234567.891 AS `count`"));
        QCOMPARE(query.rowCount(), 1);
        QTableView money;
        money.setModel(&query);
        MoneyDelegate::install(&money);
        QTableView plain;
        plain.setModel(&query);
        QStandardItemModel texts;
        texts.appendRow({ cell(NumberField::money(1234567.891)), cell(QStringLiteral("白")),
            cell(NumberField::significant(1234567.891)) });
        QTableView shownTexts;
        shownTexts.setModel(&texts);
        for (QTableView* view : { &money, &plain, &shownTexts }) {
            view->resize(600, 400);
            view->resizeColumnsToContents();
        }
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 0)), NumberField::money(1234567.891));
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 2)), NumberField::significant(1234567.891));
        for (int column : { 0, 2 })
            QCOMPARE(money.columnWidth(column), shownTexts.columnWidth(column));
        QCOMPARE(money.columnWidth(1), plain.columnWidth(1));

        // The list's model reads other fields, or the list shows another model: the money columns are the
        // new fields'.
        query.setQuery(QStringLiteral("SELECT 12.5 AS `count`, 12.5 AS `money`"));
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 0)), NumberField::significant(12.5));
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 1)), NumberField::money(12.5));
        QSqlQueryModel other;
        other.setQuery(QStringLiteral("SELECT 12.5 AS `cost`, 12.5 AS `size`"));
        money.setModel(&other);
        QCOMPARE(TestSupport::shownText(&money, other.index(0, 0)), NumberField::money(12.5));
        QCOMPARE(TestSupport::shownText(&money, other.index(0, 1)), NumberField::significant(12.5));
    }
};

QTEST_MAIN(TestColumnFit)
#include "tst_columnfit.moc"
