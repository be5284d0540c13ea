#include "designview.h"
#include "ui_designview.h"

#include "designbox.h"
#include "designexport.h"
#include "designform.h"
#include "designgrouptable.h"
#include "designmodel.h"
#include "designprivilege.h"
#include "globalparam.h"
#include "localsetting.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace {
// Tiles built before the grid first shows; the rest follow while the window is idle.
constexpr int kFirstTiles = 12;
constexpr int kTilesPerStep = 6;
const char* const kFileFilter = "门窗计算公式文件(*.fmz)";
}

DesignView::DesignView(QWidget* parent)
    : QScrollArea(parent)
    , ui(new Ui::DesignView)
{
    ui->setupUi(this);
    currentId = -1;
    filterMode = 0;
    filterText = DesignGroupTable::firstName();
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

DesignBox* DesignView::addBox(int id)
{
    auto* box = new DesignBox(id, ui->scrollAreaWidgetContents);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAutoExclusive(!multiSelection);
    connect(box, &DesignBox::needRefresh, this, &DesignView::refresh);
    connect(box, &DesignBox::focusedOn, this, &DesignView::setCurrentDesign);
    connect(box, &DesignBox::clone, this, &DesignView::clone);
    connect(box, &DesignBox::selectedThis, this, &DesignView::designSelected);
    connect(box, &QObject::destroyed, this, [this, id, box]() {
        if (m_kept.value(id) == box)
            m_kept.remove(id);
        boxes.removeAll(box);
    });
    m_kept.insert(id, box);
    return box;
}

void DesignView::reload(bool rebuild)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_generation;
    if (rebuild) {
        const QList<DesignBox*> all = m_kept.values();
        m_kept.clear();
        for (DesignBox* box : all)
            box->close();
        boxes.clear();
    }
    QList<int> ids;
    if (filterMode == 0)
        ids = DesignModel::getIdsByGroup(filterText);
    else if (filterMode == 1)
        ids = DesignModel::getIdsByName(filterText);
    else
        ids = DesignModel::getIdsByGroups(filterGroups);
    for (DesignBox* box : qAsConst(boxes))
        box->hide();
    boxes.clear();
    uncheckAll();
    m_pending = ids;
    if (auto* old = ui->scrollAreaWidgetContents->layout())
        delete old;
    loadMore(kFirstTiles);
    QApplication::restoreOverrideCursor();
    emit reloaded();
}

void DesignView::loadMore(int count)
{
    const int columns = g_design_view_columns > 0 ? g_design_view_columns : 3;
    auto* grid = qobject_cast<QGridLayout*>(ui->scrollAreaWidgetContents->layout());
    if (!grid) {
        grid = new QGridLayout;
        ui->scrollAreaWidgetContents->setLayout(grid);
    }
    for (int n = 0; n < count && !m_pending.isEmpty(); ++n) {
        const int id = m_pending.takeFirst();
        DesignBox* box = m_kept.value(id);
        if (!box)
            box = addBox(id);
        const int i = boxes.size();
        boxes.append(box);
        grid->addWidget(box, i / columns, i % columns);
        box->show();
    }
    if (m_pending.isEmpty()) {
        layoutBoxes();
        return;
    }
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation]() {
        if (generation == m_generation)
            loadMore(kTilesPerStep);
    });
}

void DesignView::ensureLoaded()
{
    if (!m_pending.isEmpty())
        loadMore(int(m_pending.size()));
}

void DesignView::layoutBoxes()
{
    QWidget* contents = ui->scrollAreaWidgetContents;
    if (!contents)
        return;
    delete contents->layout();
    auto* grid = new QGridLayout;
    const int columns = g_design_view_columns > 0 ? g_design_view_columns : 3;
    const int n = boxes.size();
    const int rows = n / columns;
    const int rest = n % columns;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k)
            grid->addWidget(boxes.at(r * columns + k), r, k);
    if (rest > 0) {
        for (int k = 0; k < rest; ++k)
            grid->addWidget(boxes.at(rows * columns + k), rows, k);
        for (int k = rest; k < columns; ++k)
            grid->setColumnStretch(k, 1);
    }
    contents->setLayout(grid);
}

QList<DesignBox*> DesignView::tiles()
{
    ensureLoaded();
    return boxes;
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
    reload(true);
    // Build the tiles down to where the view was, so that the position can be restored.
    const int columns = g_design_view_columns > 0 ? g_design_view_columns : 3;
    const int needed = ((v + viewport()->height()) / 170 + 2) * columns - boxes.size();
    if (needed > 0 && !m_pending.isEmpty())
        loadMore(needed);
    ui->scrollAreaWidgetContents->layout()->activate();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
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
        const DesignModel record(id);
        emit currentDesignChanged(record.group, record.name, record.tag, record.priority);
    }
    if (multiSelection)
        return;
    uncheckAll();
    for (DesignBox* box : qAsConst(boxes))
        if (box->designId() == currentId) {
            box->setChecked(true);
            break;
        }
}

void DesignView::selectDesign(int id)
{
    if (id < 0)
        return;
    ensureLoaded();
    if (boxes.isEmpty()) {
        currentGroup = DesignModel::getGroupById(id);
        DesignBox* box = m_kept.value(id);
        if (!box)
            box = addBox(id);
        boxes.append(box);
        box->show();
        layoutBoxes();
        return;
    }
    for (DesignBox* box : qAsConst(boxes))
        if (box->designId() == id) {
            box->setChecked(true);
            ensureWidgetVisible(box);
            break;
        }
}

void DesignView::setMultiSelection(bool on)
{
    multiSelection = on;
    for (DesignBox* box : qAsConst(m_kept))
        box->setAutoExclusive(!on);
}

QList<DesignBox*> DesignView::selectedBoxes()
{
    QList<DesignBox*> selected;
    for (DesignBox* box : tiles())
        if (box->isChecked())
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
    for (int id : ids)
        DesignModel::remove(id);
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
    const QString path
        = QFileDialog::getOpenFileName(this, tr("导入计算公式"), LocalSetting::getLastLocation(), tr(kFileFilter));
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
