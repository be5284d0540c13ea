/*
 * Shows one lookup list for upkeep and for picking a value. use() selects the list and must run
 * before add() or edit(), because both store values under the key it sets. A click on a row copies
 * its text into chosen, and doOk() saves pending cell edits before it accepts. pick() wraps the
 * whole sequence in one modal call.
 */
#include "paramlistpanel.h"

#include "appstyle.h"
#include "localsetting.h"
#include "paramlistmodel.h"
#include "xinfodlg.h"

#include <QCoreApplication>
#include <QStyle>

namespace {
const QString doubleClickKey = QStringLiteral("param_db_click");

// The classic look the panel keeps whatever the application style; one style object for all panels.
QStyle* classicStyle()
{
    // Built once, on the first call, and shared afterwards; a widget does not take ownership of
    // the style given to setStyle().
    static QStyle* style = ownedStyle(QStringLiteral("Fusion"), qApp);
    return style;
}
}

ParamListPanel::ParamListPanel(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, this, &ParamListPanel::add);
    connect(tbDel, &QToolButton::clicked, view, &ParamListView::del);
    connect(tbOk, &QToolButton::clicked, this, &ParamListPanel::doOk);
    connect(view, &QTableView::clicked, this, &ParamListPanel::markSelectParam);
    connect(tbEdit, &QToolButton::clicked, this, &ParamListPanel::edit);
    connect(cbSelect, &QCheckBox::clicked, this, &ParamListPanel::saveDoubleClickBehavor);
    connect(view, &QTableView::doubleClicked, this, &ParamListPanel::doDoubleClick);
    // setChecked() does not emit clicked, so restoring the box does not write the setting again.
    cbSelect->setChecked(LocalSetting::value(doubleClickKey).toBool());
    if (QStyle* style = classicStyle())
        setStyle(style);
}

void ParamListPanel::use(List list)
{
    // Indexed directly by the List enum, so the entries must keep its order: Product is 5 and
    // picks the sixth entry. A new list needs its enum value and its entry at the same position.
    // QT_TR_NOOP only marks the titles for translation; tr() looks them up when the title is set.
    static const struct {
        const char* key;
        const char* title;
    } lists[] = {
        { ParamListModel::NoteKey, QT_TR_NOOP("材料备注") },
        { ParamListModel::LockKey, QT_TR_NOOP("锁的种类") },
        { ParamListModel::PackageKey, QT_TR_NOOP("包装") },
        { ParamListModel::ManufacturerKey, QT_TR_NOOP("生产厂商") },
        { ParamListModel::CategoryKey, QT_TR_NOOP("物料类别") },
        { ParamListModel::ProductKey, QT_TR_NOOP("产品列表") },
        { ParamListModel::MethodKey, QT_TR_NOOP("付款方式列表") },
        { ParamListModel::UsageKey, QT_TR_NOOP("付款用途列表") },
        { ParamListModel::PayeeKey, QT_TR_NOOP("收款人列表") },
    };
    key = QLatin1String(lists[list].key);
    view->setKey(key);
    setWindowTitle(tr(lists[list].title));
}

void ParamListPanel::useNote()
{
    use(Note);
}
void ParamListPanel::useLock()
{
    use(Lock);
}
void ParamListPanel::usePackage()
{
    use(Package);
}
void ParamListPanel::useManufacturer()
{
    use(Manufacturer);
}
void ParamListPanel::useCategory()
{
    use(Category);
}
void ParamListPanel::useProduct()
{
    use(Product);
}
void ParamListPanel::useMethod()
{
    use(Method);
}
void ParamListPanel::usePayee()
{
    use(Payee);
}
void ParamListPanel::useUsage()
{
    use(Usage);
}

QString ParamListPanel::value() const
{
    // Empty until a row has been clicked.
    return chosen;
}

QString ParamListPanel::pick(QWidget* parent, List list, const QString& title, bool* accepted)
{
    ParamListPanel panel(parent);
    panel.use(list);
    // Has to follow use(), which sets the list's own title.
    if (!title.isEmpty())
        panel.setWindowTitle(title);
    const bool ok = panel.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    // An accepted panel can also give an empty text when no row was clicked; accepted tells the
    // two cases apart.
    return ok ? panel.value() : QString();
}

void ParamListPanel::add()
{
    view->addValue(key);
}

void ParamListPanel::doOk()
{
    // Edits the server refused are told; the panel stays open with them instead of closing as saved.
    if (!view->save()) {
        XInfoDlg::information(this, tr("提示"), tr("保存失败: %1").arg(view->lastErrorText()));
        return;
    }
    accept();
}

void ParamListPanel::markSelectParam()
{
    // Called on clicks, so moving the current cell by keyboard leaves chosen as it was.
    const QModelIndex current = view->currentIndex();
    chosen = current.isValid() ? current.data(Qt::DisplayRole).toString() : QString();
}

void ParamListPanel::edit()
{
    view->editValue(key);
}

void ParamListPanel::saveDoubleClickBehavor()
{
    LocalSetting::setValue(doubleClickKey, cbSelect->isChecked());
}

void ParamListPanel::doDoubleClick()
{
    // The first click of the pair has already run markSelectParam(), so chosen is set when this
    // confirms.
    if (cbSelect->isChecked())
        doOk();
    else
        edit();
}
