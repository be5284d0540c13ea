#include "designview.h"
#include "ui_designview.h"

#include "designbox.h"
#include "designexport.h"
#include "designform.h"
#include "designgrouptable.h"
#include "designmodel.h"
#include "designprivilege.h"
#include "designrow.h"
#include "globalparam.h"
#include "listpages.h"
#include "localsetting.h"
#include "record.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSqlTableModel>

namespace {
// Tiles built before the grid first shows, when its height is not known yet.
constexpr int kFirstTiles = 12;
// A tile is 180 x 170 (fixed); each grid row keeps this height whether its tiles are built or not,
// so that the scroll range and every tile's place are known before any tile exists.
constexpr int kRowPitch = 176;
constexpr int kColumnWidth = 186;
const char* const kFileFilter = "门窗计算公式文件(*.fmz)";

int columnCount()
{
    return g_design_view_columns > 0 ? g_design_view_columns : 3;
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}
}

DesignView::DesignView(QWidget* parent)
    : QScrollArea(parent)
    , ui(new Ui::DesignView)
{
    ui->setupUi(this);
    // Never selected: its own thread reads the grid's designs and tile rows.
    list = new QSqlTableModel(this);
    currentId = -1;
    filterMode = 0;
    // The stored group tree starts with its header row, named by blanks and no group of any design:
    // the grid then starts with every design instead of none (or the few without a group).
    filterText = DesignGroupTable::firstName();
    if (isBlank(filterText))
        filterText.clear();
    // Tiles are built as the rows come into view, not all at once.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() { buildVisible(); });
    reload();
    createActions();
    multiSelection = false;
}

DesignView::~DesignView()
{
    // The tiles outlive this object's members while the base class deletes them.
    for (DesignBox* box : ui->scrollAreaWidgetContents->findChildren<DesignBox*>())
        box->disconnect(this);
    delete ui;
}

void DesignView::createActions()
{
    m_addAction = new QAction(tr("新增..."), this);
    connect(m_addAction, &QAction::triggered, this, &DesignView::addBasic);
    m_addExtAction = new QAction(tr("新增格条计算"), this);
    connect(m_addExtAction, &QAction::triggered, this, &DesignView::addExt);
}

bool DesignView::allowed(const QString& privilege)
{
    return DesignPrivilege::check(this, privilege);
}

DesignBox* DesignView::addBox(DesignBox* box)
{
    const int id = box->designId();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAutoExclusive(!multiSelection);
    connect(box, &DesignBox::needRefresh, this, &DesignView::refresh);
    connect(box, &DesignBox::focusedOn, this, &DesignView::setCurrentDesign);
    connect(box, &DesignBox::clone, this, &DesignView::clone);
    connect(box, &DesignBox::selectedThis, this, &DesignView::designSelected);
    connect(box, &QObject::destroyed, this, [this, id, box]() {
        if (m_kept.value(id) == box)
            m_kept.remove(id);
        const int at = int(boxes.indexOf(box));
        if (at >= 0)
            boxes[at] = nullptr;
    });
    m_kept.insert(id, box);
    return box;
}

void DesignView::reload(bool rebuild, const std::function<void()>& then)
{
    if (rebuild) {
        const QList<DesignBox*> all = m_kept.values();
        m_kept.clear();
        for (DesignBox* box : all)
            box->close();
        // Rows asked before the rebuild may be older than what it shows.
        rowsAsked.clear();
        ++rowsRound;
    }
    // An empty group, name or list shows every design.
    QString condition;
    if (filterMode == 0 && !filterText.isEmpty())
        condition = SqlFilter::equals(QStringLiteral("group"), filterText);
    else if (filterMode == 1 && !filterText.isEmpty())
        condition = SqlFilter::contains({ QStringLiteral("`name`") }, filterText);
    else if (filterMode == 2 && !filterGroups.isEmpty())
        condition = SqlFilter::inList(QStringLiteral("group"), filterGroups);
    idsOnTheirWay = DesignModel::idsStatement(condition);
    afterIds = then;
    const quint64 number = ++idsAsked;
    emit reloaded();
    if (XSqlTabelModel::fetchesNow(list)) {
        idsNow();
        return;
    }
    ListPages::forModel(list)->readAside(idsOnTheirWay, [this, number](const XSqlTabelModel::FirstPage& page) {
        // Only the last filter's designs are shown.
        if (number == idsAsked)
            showIds(page);
    });
}

void DesignView::idsNow()
{
    if (idsOnTheirWay.isEmpty())
        return;
    // What comes from the list's own thread for it is no longer wanted.
    ++idsAsked;
    showIds(XSqlTabelModel::readPage(list->database(), idsOnTheirWay));
}

void DesignView::showIds(const XSqlTabelModel::FirstPage& page)
{
    idsOnTheirWay.clear();
    if (!page.ok)
        qWarning("design ids: %s", qPrintable(page.error.text()));
    QList<int> ids;
    const int columns = page.fields.count();
    for (int r = 0; columns > 0 && r < page.rows; ++r)
        ids << page.values.at(size_t(r) * size_t(columns)).toInt();
    for (DesignBox* box : qAsConst(boxes))
        if (box)
            box->hide();
    uncheckAll();
    m_ids = ids;
    boxes = QList<DesignBox*>(ids.size(), nullptr);
    layoutBoxes();
    buildRange(0, kFirstTiles);
    buildVisible();
    const std::function<void()> then = std::move(afterIds);
    afterIds = nullptr;
    if (then)
        then();
}

DesignBox* DesignView::buildAt(int index)
{
    DesignBox* box = boxes.at(index);
    if (box)
        return box;
    const int id = m_ids.at(index);
    box = m_kept.value(id);
    if (!box)
        box = addBox(new DesignBox(id, ui->scrollAreaWidgetContents));
    placeAt(index, box);
    return box;
}

void DesignView::placeAt(int index, DesignBox* box)
{
    boxes[index] = box;
    if (auto* grid = qobject_cast<QGridLayout*>(ui->scrollAreaWidgetContents->layout()))
        grid->addWidget(box, index / columnCount(), index % columnCount());
    box->show();
}

void DesignView::buildRange(int first, int count)
{
    const int end = qMin(int(boxes.size()), first + count);
    QList<int> missing;
    for (int i = qMax(0, first); i < end; ++i) {
        if (boxes.at(i))
            continue;
        const int id = m_ids.at(i);
        if (DesignBox* kept = m_kept.value(id))
            placeAt(i, kept);
        else if (!rowsAsked.contains(id))
            missing << id;
    }
    if (missing.isEmpty())
        return;
    const QString statement = DesignRow::rowsStatement(missing);
    if (XSqlTabelModel::fetchesNow(list)) {
        placeRows(XSqlTabelModel::readPage(list->database(), statement));
        return;
    }
    for (int id : qAsConst(missing))
        rowsAsked.insert(id);
    const quint64 round = rowsRound;
    ListPages::forModel(list)->readAside(statement, [this, missing, round](const XSqlTabelModel::FirstPage& page) {
        if (round != rowsRound)
            return;
        for (int id : missing)
            rowsAsked.remove(id);
        placeRows(page);
    });
}

void DesignView::placeRows(const XSqlTabelModel::FirstPage& page)
{
    if (!page.ok)
        qWarning("design rows: %s", qPrintable(page.error.text()));
    const int columns = page.fields.count();
    for (int r = 0; columns > 0 && r < page.rows; ++r) {
        const DesignRow row = DesignRow::fromValues(&page.values.at(size_t(r) * size_t(columns)));
        // A tile built here meanwhile stays; a design no longer in the filter is not built.
        const int index = int(m_ids.indexOf(row.id));
        if (m_kept.contains(row.id) || index < 0 || boxes.at(index))
            continue;
        placeAt(index, addBox(new DesignBox(row, ui->scrollAreaWidgetContents)));
    }
}

void DesignView::buildVisible()
{
    if (boxes.isEmpty())
        return;
    const int columns = columnCount();
    const QWidget* contents = ui->scrollAreaWidgetContents;
    const int top = contents->layout() ? contents->layout()->contentsMargins().top() : 0;
    const int y = verticalScrollBar()->value() - top;
    // One row more on either side, so that a little scrolling shows built tiles at once.
    const int firstRow = qMax(0, y / kRowPitch - 1);
    const int lastRow = (y + viewport()->height()) / kRowPitch + 1;
    buildRange(firstRow * columns, (lastRow - firstRow + 1) * columns);
}

void DesignView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void DesignView::layoutBoxes()
{
    QWidget* contents = ui->scrollAreaWidgetContents;
    if (!contents)
        return;
    delete contents->layout();
    auto* grid = new QGridLayout;
    const int columns = columnCount();
    const int n = int(boxes.size());
    const int rows = (n + columns - 1) / columns;
    const int rest = n % columns;
    grid->setVerticalSpacing(0);
    // Every row keeps its height and every column its width before its tiles are made (they are made as they scroll
    // into view).
    for (int r = 0; r < rows; ++r)
        grid->setRowMinimumHeight(r, kRowPitch);
    for (int k = 0; k < columns && k < qMax(n, 1); ++k)
        grid->setColumnMinimumWidth(k, kColumnWidth);
    for (int i = 0; i < n; ++i)
        if (boxes.at(i))
            grid->addWidget(boxes.at(i), i / columns, i % columns);
    if (rest > 0) {
        // The last row's tiles stay at the left edge.
        for (int k = rest; k < columns; ++k)
            grid->setColumnStretch(k, 1);
    }
    contents->setLayout(grid);
}

void DesignView::settleLayout()
{
    // The grid's size and the scroll range follow at once, not when the event loop comes round.
    ui->scrollAreaWidgetContents->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QList<DesignBox*> DesignView::tiles()
{
    idsNow();
    for (int i = 0; i < int(boxes.size()); ++i)
        buildAt(i);
    return boxes;
}

int DesignView::designCount()
{
    idsNow();
    return int(m_ids.size());
}

int DesignView::builtTileCount() const
{
    return int(boxes.size() - boxes.count(nullptr));
}

void DesignView::uncheckAll()
{
    for (DesignBox* box : qAsConst(m_kept)) {
        if (!box->isChecked())
            continue;
        // The checked button of an exclusive group can't be unchecked while it is exclusive.
        box->setAutoExclusive(false);
        box->setChecked(false);
        box->setAutoExclusive(!multiSelection);
    }
}

void DesignView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    reload(true, [this, h, v]() {
        // Every row has its height already: the position can be restored before the tiles are built.
        settleLayout();
        horizontalScrollBar()->setValue(h);
        verticalScrollBar()->setValue(v);
        buildVisible();
    });
}

void DesignView::filterByGroup(const QString& group)
{
    currentGroup = group;
    filterText = group;
    filterMode = 0;
    reload();
}

void DesignView::filterByGroups(const QStringList& groups)
{
    filterGroups = groups;
    if (!groups.isEmpty())
        currentGroup = groups.first();
    filterMode = 2;
    reload();
}

void DesignView::filterByName(const QString& text)
{
    filterText = text;
    filterMode = 1;
    reload();
}

void DesignView::setCurrentDesign(int id, const QString& name)
{
    if (id != currentId || name != currentName) {
        currentId = id;
        currentName = name;
        // The tile clicked holds its row: only a design without a tile is read.
        const DesignBox* box = m_kept.value(id);
        if (const DesignRow* row = box ? box->design() : nullptr) {
            emit currentDesignChanged(row->group, row->name, row->tag, row->priority);
        } else {
            const DesignModel record(id);
            emit currentDesignChanged(record.group, record.name, record.tag, record.priority);
        }
    }
    if (multiSelection)
        return;
    uncheckAll();
    // Only a built tile can show the selection; an unbuilt one is built when it comes into view,
    // and the current design's tile was clicked, so it is built.
    for (DesignBox* box : qAsConst(boxes))
        if (box && box->designId() == currentId) {
            box->setChecked(true);
            break;
        }
}

void DesignView::selectDesign(int id)
{
    if (id < 0)
        return;
    idsNow();
    if (boxes.isEmpty()) {
        currentGroup = DesignModel::getGroupById(id);
        m_ids = { id };
        boxes = { nullptr };
        layoutBoxes();
        buildAt(0);
        return;
    }
    const int index = int(m_ids.indexOf(id));
    if (index < 0)
        return;
    // Only the tile and the rows around it are built: the grid scrolls to a place it already has.
    DesignBox* box = buildAt(index);
    box->setChecked(true);
    settleLayout();
    ensureWidgetVisible(box);
    buildVisible();
}

void DesignView::setMultiSelection(bool on)
{
    multiSelection = on;
    for (DesignBox* box : qAsConst(m_kept))
        box->setAutoExclusive(!on);
}

QList<DesignBox*> DesignView::selectedBoxes()
{
    // A tile is selected by a click or by selectDesign(), both of which build it: tiles never built
    // are never selected, so they need not be built to find the selection.
    QList<DesignBox*> selected;
    for (DesignBox* box : qAsConst(boxes))
        if (box && box->isChecked())
            selected << box;
    return selected;
}

QList<int> DesignView::selectedIds()
{
    QList<int> ids;
    for (DesignBox* box : selectedBoxes())
        ids << box->designId();
    return ids;
}

void DesignView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        del();
    else if (event->key() == Qt::Key_Control)
        setMultiSelection(true);
    event->accept();
}

void DesignView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        setMultiSelection(false);
    event->accept();
}

void DesignView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(m_addAction);
    menu.exec(event->globalPos());
}

void DesignView::addBasic()
{
    if (!allowed(QStringLiteral("公式->添加")))
        return;
    DesignForm form(this);
    form.setGroupAndPriority(currentGroup, DesignModel::maxPriority(currentGroup) + 1);
    form.setGroupText(currentGroup);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void DesignView::addExt()
{
    if (!allowed(QStringLiteral("公式->添加")))
        return;
    const QString group = tr("格条计算");
    DesignForm form(this);
    form.setGroupAndPriority(group, DesignModel::maxPriority(group) + 1);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void DesignView::edit()
{
    if (!allowed(QStringLiteral("公式->编辑")))
        return;
    DesignForm form(this);
    form.loadDesign(currentId);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void DesignView::del()
{
    if (!allowed(QStringLiteral("公式->删除")))
        return;
    const QList<int> ids = selectedIds();
    XQuestionDlg question(tr("您确定要删除%1个吗").arg(ids.size()), this);
    if (question.declined())
        return;
    for (int id : ids) {
        if (!Record::removeFoundRow(QStringLiteral("design"), id)) {
            // The rows after it stay: the list shows what is stored.
            XInfoDlg::information(
                this, tr("提示"), tr("删除失败:") + RecordSql::failureText(tr("这个加工样式已被其他用户删除。")));
            break;
        }
    }
    refresh();
}

void DesignView::clone(int id)
{
    if (!allowed(QStringLiteral("公式->添加")))
        return;
    const DesignModel source(id);
    DesignModel copy(-1);
    copy.name = source.name + tr("副本");
    copy.group = source.group;
    copy.tag = copy.name;
    copy.priority = DesignModel::maxPriority(source.group) + 1;
    copy.script = source.script;
    copy.script_ext = source.script_ext;
    copy.picture = source.picture;
    if (copy.save())
        refresh();
    else
        XInfoDlg::information(this, tr("提示"), copy.lastErrorText());
}

void DesignView::exportData()
{
    if (!allowed(QStringLiteral("公式->导出")))
        return;
    const QString path
        = QFileDialog::getSaveFileName(this, tr("导出计算公式"), LocalSetting::getLastLocation(), tr(kFileFilter));
    if (path.isEmpty())
        return;
    exportTo(path);
}

bool DesignView::exportTo(const QString& path)
{
    const QString text = DesignModel::toSqlInsert(selectedIds());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool written = DesignExport::writeFile(path, text, &error);
    QApplication::restoreOverrideCursor();
    const bool ok = written && !text.isEmpty();
    if (!written)
        XInfoDlg::information(this, tr("提示"), tr("导出失败") + QLatin1Char('\n') + error);
    else
        XInfoDlg::information(this, tr("提示"), ok ? tr("导出成功") : tr("导出失败"));
    refresh();
    LocalSetting::setLastLocation(path);
    return ok;
}

void DesignView::importData()
{
    if (!allowed(QStringLiteral("公式->导入")))
        return;
    // An empty catalogue is offered the shipped sample, chosen already in the dialog.
    const QString sample = DesignModel::sampleFile();
    const QString start
        = DesignModel::catalogueEmpty() && QFileInfo::exists(sample) ? sample : LocalSetting::getLastLocation();
    const QString path = QFileDialog::getOpenFileName(this, tr("导入计算公式"), start, tr(kFileFilter));
    if (path.isEmpty())
        return;
    importFrom(path);
}

bool DesignView::importFrom(const QString& path)
{
    QString text;
    QString error;
    const bool ok = DesignExport::readFile(path, &text, &error) && DesignModel::importSql(text, currentGroup, &error);
    XInfoDlg::information(this, tr("提示"), ok ? tr("导入成功") : tr("导入失败") + QLatin1Char('\n') + error);
    refresh();
    LocalSetting::setLastLocation(path);
    return ok;
}
