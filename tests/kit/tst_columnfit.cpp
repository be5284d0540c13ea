#include "columnfitter.h"
#include "fitdelegate.h"
#include "lineitemdelegate.h"
#include "moneydelegate.h"
#include "moneytext.h"
#include "rowmemory.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QImage>
#include <QItemDelegate>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

namespace {

// Long enough to be wider than any other text of the lists here.
const QString kLongWords = QStringLiteral("the frame of the sliding door takes four bars and two corner pieces "
                                          "cut at forty-five degrees on both ends");

QStandardItem* cell(const QString& text)
{
    return new QStandardItem(text);
}

// A model whose changes a test tells exactly as a table model tells them.
class ChangingModel : public QStandardItemModel {
public:
    void changed(int firstRow, int firstColumn, int lastRow, int lastColumn)
    {
        emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
    }
    // Tells the first row moved below the third, as a model that keeps its rows elsewhere does.
    void moveFirstRow()
    {
        beginMoveRows(QModelIndex(), 0, 0, QModelIndex(), 3);
        endMoveRows();
    }
};

} // namespace

// Lists fitted to what their user sees, through the header's own fitting to the rows on screen.
class TestColumnFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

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
        texts.appendRow({ cell(MoneyText::money(1234567.891)), cell(QStringLiteral("白")),
            cell(MoneyText::significant(1234567.891)) });
        QTableView shownTexts;
        shownTexts.setModel(&texts);
        for (QTableView* view : { &money, &plain, &shownTexts }) {
            view->resize(600, 400);
            view->resizeColumnsToContents();
        }
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 0)), MoneyText::money(1234567.891));
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 2)), MoneyText::significant(1234567.891));
        for (int column : { 0, 2 })
            QCOMPARE(money.columnWidth(column), shownTexts.columnWidth(column));
        QCOMPARE(money.columnWidth(1), plain.columnWidth(1));

        // The list's model reads other fields, or the list shows another model: the money columns are the
        // new fields'.
        query.setQuery(QStringLiteral("SELECT 12.5 AS `count`, 12.5 AS `money`"));
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 0)), MoneyText::significant(12.5));
        QCOMPARE(TestSupport::shownText(&money, query.index(0, 1)), MoneyText::money(12.5));
        QSqlQueryModel other;
        other.setQuery(QStringLiteral("SELECT 12.5 AS `cost`, 12.5 AS `size`"));
        money.setModel(&other);
        QCOMPARE(TestSupport::shownText(&money, other.index(0, 0)), MoneyText::money(12.5));
        QCOMPARE(TestSupport::shownText(&money, other.index(0, 1)), MoneyText::significant(12.5));
    }

    // A cell of one line of text is drawn as a line, not laid out as a paragraph: it shows pixel for pixel as the
    // style shows it, fitting, elided at its end or middle, aligned right, selected, or in a row high enough for
    // two lines where its text fits; a text of two lines still shows both.
    void oneLineCellsShowAsTheStyleShows_data()
    {
        QTest::addColumn<bool>("itemDelegate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("elide");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("wrap");
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        // The style's delegate of the lists, and the item delegate some lists paint with.
        for (const bool item : { false, true }) {
            const QString kind = item ? QStringLiteral("item delegate, ") : QStringLiteral("styled delegate, ");
            QTest::newRow(qPrintable(kind + "fits"))
                << item << "推拉门 80系列" << 200 << 24 << left << int(Qt::ElideRight) << false << true;
            QTest::newRow(qPrintable(kind + "elided at its end"))
                << item << kLongWords << 90 << 24 << left << int(Qt::ElideRight) << false << true;
            QTest::newRow(qPrintable(kind + "elided in the middle"))
                << item << "香槟色 推拉门 边框 1200" << 70 << 24 << left << int(Qt::ElideMiddle) << false << true;
            QTest::newRow(qPrintable(kind + "aligned right"))
                << item << "1,234.50" << 120 << 24 << int(Qt::AlignRight | Qt::AlignVCenter) << int(Qt::ElideRight)
                << false << true;
            QTest::newRow(qPrintable(kind + "selected"))
                << item << "白" << 80 << 24 << left << int(Qt::ElideRight) << true << true;
            QTest::newRow(qPrintable(kind + "row of two lines, text fits"))
                << item << "门" << 80 << 60 << left << int(Qt::ElideRight) << false << true;
            QTest::newRow(qPrintable(kind + "text of two lines"))
                << item << "上\n下" << 80 << 60 << left << int(Qt::ElideRight) << false << true;
            // The lists' rows are one line high and not wrapped: a text wider than its cell is one line, elided.
            QTest::newRow(qPrintable(kind + "wider than its cell, not wrapped"))
                << item << kLongWords << 90 << 24 << left << int(Qt::ElideRight) << false << false;
            QTest::newRow(qPrintable(kind + "Chinese wider than its cell, selected, not wrapped"))
                << item << "香槟色推拉门边框一千二百毫米" << 70 << 24 << left << int(Qt::ElideRight) << true << false;
            QTest::newRow(qPrintable(kind + "elided in the middle, not wrapped"))
                << item << "香槟色 推拉门 边框 1200" << 70 << 24 << left << int(Qt::ElideMiddle) << false << false;
        }
    }
    void oneLineCellsShowAsTheStyleShows()
    {
        QFETCH(bool, itemDelegate);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, alignment);
        QFETCH(int, elide);
        QFETCH(bool, selected);
        QFETCH(bool, wrap);
        const auto shown = [&](QAbstractItemDelegate* delegate, const QString& shownText) {
            QStandardItemModel cells;
            auto* item = cell(shownText);
            item->setTextAlignment(Qt::Alignment(alignment));
            cells.appendRow({ item });
            QTableView view;
            view.setModel(&cells);
            view.setItemDelegate(delegate);
            view.setTextElideMode(Qt::TextElideMode(elide));
            view.setWordWrap(wrap);
            view.resize(width + 80, height + 80);
            view.setColumnWidth(0, width);
            view.setRowHeight(0, height);
            if (selected)
                view.selectRow(0);
            view.show();
            if (!QTest::qWaitForWindowExposed(&view))
                return QImage();
            return view.viewport()->grab().toImage();
        };
        QTableView owner;
        const auto plainDelegate = [&] {
            return itemDelegate ? static_cast<QAbstractItemDelegate*>(new QItemDelegate(&owner))
                                : new QStyledItemDelegate(&owner);
        };
        const QImage blank = shown(plainDelegate(), QString());
        const QImage plain = shown(plainDelegate(), text);
        const QImage line = shown(
            itemDelegate ? static_cast<QAbstractItemDelegate*>(new LineItemDelegate(&owner)) : new FitDelegate(&owner),
            text);
        QVERIFY(!blank.isNull() && !plain.isNull() && !line.isNull());
        // The text's ink: where the cell differs from the same cell without text. The same glyphs, elided
        // alike, stand in the same place; a font that lends its glyphs to another (Chinese in a Latin font)
        // may place the line a pixel higher or lower.
        const auto ink = [&blank](const QImage& image) {
            QRect box;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != blank.pixel(x, y))
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        const QRect expected = ink(plain);
        const QRect drawn = ink(line);
        QVERIFY(!expected.isEmpty());
        for (const auto& [edge, other] :
            { std::pair { drawn.left(), expected.left() }, { drawn.right(), expected.right() },
                { drawn.top(), expected.top() }, { drawn.bottom(), expected.bottom() } })
            QVERIFY2(qAbs(edge - other) <= 1,
                qPrintable(QStringLiteral("ink %1,%2 %3x%4 where the style's is %5,%6 %7x%8")
                               .arg(drawn.x())
                               .arg(drawn.y())
                               .arg(drawn.width())
                               .arg(drawn.height())
                               .arg(expected.x())
                               .arg(expected.y())
                               .arg(expected.width())
                               .arg(expected.height())));
    }

    // A column is fitted to a cell's width as the style measures it, in a list that wraps its texts and in
    // one that does not: a cell of one line as that line however long, a text of two lines as its longer.
    void cellsMeasureAsTheStyleMeasures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrapping");
        for (const bool wrapping : { true, false }) {
            const QString kind = wrapping ? QStringLiteral("wrapping, ") : QStringLiteral("not wrapping, ");
            QTest::newRow(qPrintable(kind + "short")) << QStringLiteral("推拉门 80系列") << wrapping;
            QTest::newRow(qPrintable(kind + "long words")) << kLongWords << wrapping;
            QTest::newRow(qPrintable(kind + "number")) << QStringLiteral("1,234.50") << wrapping;
            QTest::newRow(qPrintable(kind + "two lines")) << QStringLiteral("上\n下边框") << wrapping;
        }
    }
    void cellsMeasureAsTheStyleMeasures()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrapping);
        QStandardItemModel cells;
        cells.appendRow({ cell(text) });
        QTableView view;
        view.setModel(&cells);
        view.setWordWrap(wrapping);
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.font = view.font();
        option.widget = &view;
        option.features = wrapping ? QStyleOptionViewItem::WrapText : QStyleOptionViewItem::None;
        const QModelIndex index = cells.index(0, 0);
        QCOMPARE(FitDelegate(&view).sizeHint(option, index).width(),
            QStyledItemDelegate(&view).sizeHint(option, index).width());
    }

    // Rows of one height, the list ten and a half rows high: the widest text lies in the half row at the
    // bottom, which its user sees and the fit must measure; the row below it does not widen the column.
    void lastRowOnScreenFitted()
    {
        QStandardItemModel model;
        for (int row = 0; row < 40; ++row)
            model.appendRow({ cell(QStringLiteral("料%1").arg(row)) });
        QTableView view;
        view.setModel(&model);
        view.setWordWrap(false);
        FitDelegate::install(&view);
        QHeaderView* rows = view.verticalHeader();
        rows->setMinimumSectionSize(rows->defaultSectionSize());
        rows->setSectionResizeMode(QHeaderView::Fixed);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int rowHeight = rows->defaultSectionSize();
        view.resize(400, view.height() - view.viewport()->height() + rowHeight * 21 / 2);
        QTRY_COMPARE(view.viewport()->height(), rowHeight * 21 / 2);
        const int halfRow = 10;
        QCOMPARE(view.rowAt(view.viewport()->height() - 1), halfRow);
        model.item(halfRow, 0)->setText(QStringLiteral("推拉门的外框料加长型材"));
        model.item(halfRow + 1, 0)->setText(kLongWords);
        ColumnFitter::fit(&view);
        QVERIFY(view.columnWidth(0) >= view.sizeHintForIndex(model.index(halfRow, 0)).width());
        QVERIFY(view.columnWidth(0) < view.sizeHintForIndex(model.index(halfRow + 1, 0)).width());
    }

    void fitRowAtTheEdges_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("widens");
        QTest::newRow("first row") << 0 << true << true;
        QTest::newRow("last row") << 3 << true << true;
        QTest::newRow("last row, no grid") << 3 << false << true;
        QTest::newRow("before the first row") << -1 << true << false;
        QTest::newRow("after the last row") << 4 << true << false;
    }
    // A row changed at either end of a fitted list widens its column to the header's own fit of the rows,
    // grid line included; a row the list has not does nothing.
    void fitRowAtTheEdges()
    {
        QFETCH(int, row);
        QFETCH(bool, grid);
        QFETCH(bool, widens);
        QStandardItemModel model;
        for (int r = 0; r < 4; ++r)
            model.appendRow({ cell(QStringLiteral("料%1").arg(r)), cell(QStringLiteral("白")) });
        QTableView view;
        QTableView plain;
        for (QTableView* each : { &view, &plain }) {
            each->setModel(&model);
            each->setWordWrap(false);
            each->setShowGrid(grid);
            FitDelegate::install(each);
            each->resize(600, 300);
        }
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ColumnFitter::fit(&view);
        const int before = view.columnWidth(0);
        const int changed = qBound(0, row, model.rowCount() - 1);
        model.item(changed, 0)->setText(kLongWords);
        ColumnFitter::fitRow(&view, row);
        plain.resizeColumnToContents(0);
        if (widens) {
            QCOMPARE(view.columnWidth(0), plain.columnWidth(0));
        } else {
            QCOMPARE(view.columnWidth(0), before);
        }
    }

    void widensInTurn_data()
    {
        QTest::addColumn<bool>("scrolled");
        // The width its user gave the second column: none, narrower or wider than its fit.
        QTest::addColumn<QString>("userSet");
        for (const bool scrolled : { false, true })
            for (const char* user : { "none", "narrower", "wider" })
                QTest::addRow("%s, user %s", scrolled ? "scrolled to" : "row added", user) << scrolled << user;
    }
    // A fitted column widens to one wider row, then to a wider one still: each widening is remembered as
    // the column's fit, not taken for its user's setting. A column its user set, narrower or wider, keeps
    // its width through both.
    void widensInTurn()
    {
        QFETCH(bool, scrolled);
        QFETCH(QString, userSet);
        QStandardItemModel model;
        for (int row = 0; row < 300; ++row)
            model.appendRow({ cell(QStringLiteral("料%1").arg(row % 7)), cell(QStringLiteral("白")) });
        QTableView view;
        view.setModel(&model);
        view.setWordWrap(false);
        FitDelegate::install(&view);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ColumnFitter::fit(&view);
        const int fitted = view.columnWidth(1);
        int user = -1;
        if (userSet == "narrower")
            user = view.horizontalHeader()->minimumSectionSize() + 1;
        else if (userSet == "wider")
            user = fitted + 300;
        if (user > 0)
            view.setColumnWidth(1, user);
        const QString wider = QStringLiteral("推拉门的外框料");
        const QString widest = QStringLiteral("推拉门的外框料加长型材，两端四十五度");
        // Rows far below the first screen when scrolled to, next to the fitted ones when added.
        const int first = scrolled ? 150 : 3;
        const int second = scrolled ? 280 : 4;
        const auto show = [&](int row, const QString& text) {
            model.item(row, 0)->setText(text);
            model.item(row, 1)->setText(QStringLiteral("象牙白色"));
            if (scrolled)
                view.scrollTo(model.index(row, 0), QAbstractItemView::PositionAtCenter);
            else
                ColumnFitter::fitRow(&view, row);
        };
        show(first, wider);
        QVERIFY(view.columnWidth(0) >= view.sizeHintForIndex(model.index(first, 0)).width());
        const int once = view.columnWidth(0);
        show(second, widest);
        QVERIFY(view.columnWidth(0) > once);
        QVERIFY(view.columnWidth(0) >= view.sizeHintForIndex(model.index(second, 0)).width());
        if (user > 0)
            QCOMPARE(view.columnWidth(1), user);
        else
            QVERIFY(view.columnWidth(1) >= view.sizeHintForIndex(model.index(second, 1)).width());
    }

    void rowMemoryForgets_data()
    {
        QTest::addColumn<QString>("change");
        // The rows forgotten one by one, or all (-1).
        QTest::addColumn<QList<int>>("forgotten");
        QTest::newRow("one cell") << "cell 2" << QList<int> { 2, 2 };
        QTest::newRow("rows 1 to 3, later columns") << "rows 1-3" << QList<int> { 1, 3 };
        QTest::newRow("first row") << "cell 0" << QList<int> { 0, 0 };
        QTest::newRow("last row") << "cell 4" << QList<int> { 4, 4 };
        QTest::newRow("row inserted") << "insert" << QList<int> { -1 };
        QTest::newRow("row removed") << "remove" << QList<int> { -1 };
        QTest::newRow("row moved") << "move" << QList<int> { -1 };
        QTest::newRow("sorted") << "sort" << QList<int> { -1 };
        QTest::newRow("read anew") << "reset" << QList<int> { -1 };
    }
    // What a model remembers of its rows is forgotten for exactly the rows a change touches, and all of it
    // when rows come, go, move or are read anew.
    void rowMemoryForgets()
    {
        QFETCH(QString, change);
        QFETCH(QList<int>, forgotten);
        ChangingModel model;
        for (int row = 0; row < 5; ++row)
            model.appendRow({ cell(QString::number(5 - row)), cell(QStringLiteral("白")), cell(QStringLiteral("60")) });
        QList<int> told;
        RowMemory::follow(
            &model, [&] { told << -1; }, [&](int first, int last) { told << first << last; });
        if (change.startsWith(QLatin1String("cell ")))
            model.item(change.mid(5).toInt(), 1)->setText(QStringLiteral("黑"));
        else if (change == "rows 1-3")
            model.changed(1, 1, 3, 2);
        else if (change == "insert")
            model.insertRow(2, { cell(QStringLiteral("9")) });
        else if (change == "remove")
            model.removeRow(4);
        else if (change == "move")
            model.moveFirstRow();
        else if (change == "sort")
            model.sort(0);
        else
            model.clear();
        QVERIFY(!told.isEmpty());
        // A reset is told before and after it.
        if (forgotten == QList<int> { -1 })
            QCOMPARE(told, QList<int>(told.size(), -1));
        else
            QCOMPARE(told, forgotten);
    }
};

QTEST_MAIN(TestColumnFit)
#include "tst_columnfit.moc"
