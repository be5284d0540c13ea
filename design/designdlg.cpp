/*
 * Joins the group tree, the name field and the buttons to the design view, which does the
 * filtering and the commands on designs. Name and group searches end in one of the view's filter
 * calls; the hidden group field only records the group searched. A design chosen in the view goes
 * out as designSelected, with keepOpen deciding whether the dialog is accepted first. Rights are
 * applied once, in the constructor. Closing hides the window, so its fields stay as they were.
 */
#include "designdlg.h"
#include "moneytext.h"
#include "ui_designdlg.h"

#include "designprivilege.h"
#include "designsettingdlg.h"
#include "globalparam.h"
#include "localsetting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QTextDocument>

DesignDlg::DesignDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DesignDlg)
{
    ui->setupUi(this);
    // Enter in the search field searches: it neither opens the settings nor closes the list.
    ui->pbSetting->setAutoDefault(false);
    ui->pbClose->setAutoDefault(false);
    connect(ui->tbAdd, &QToolButton::clicked, ui->view, &DesignView::addBasic);
    connect(ui->tbDel, &QToolButton::clicked, ui->view, &DesignView::del);
    connect(ui->tbEdit, &QToolButton::clicked, ui->view, &DesignView::edit);
    connect(ui->view, &DesignView::currentDesignChanged, this, &DesignDlg::showCurrentDesignInfo);
    connect(ui->designGroupManage, &DesignGroupManage::groupsSelected, this, &DesignDlg::searchByGroups);
    // Runs at each change of the text, also when code clears the field, which searchByGroups() and
    // showAll() have to allow for.
    connect(ui->leSearchName, &QLineEdit::textChanged, this, &DesignDlg::searchByName);
    connect(ui->tbSearch, &QToolButton::clicked, this, &DesignDlg::searchByName);
    connect(ui->tbShowAll, &QToolButton::clicked, this, &DesignDlg::showAll);
    connect(ui->view, &DesignView::designSelected, this, &DesignDlg::doDesignSelected);
    connect(ui->pbSetting, &QPushButton::clicked, this, &DesignDlg::setting);
    connect(ui->tbImport, &QToolButton::clicked, ui->view, &DesignView::importData);
    connect(ui->tbExport, &QToolButton::clicked, ui->view, &DesignView::exportData);
    connect(ui->cbMultiSelect, &QCheckBox::clicked, ui->view, &DesignView::setMultiSelection);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    ui->lSearchGroup->hide();
    ui->leSearchGroup->hide();
    ui->tbShowAll->hide();
    keepOpen = true;
    applyPrivileges();
}

DesignDlg::~DesignDlg()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void DesignDlg::applyPrivileges()
{
    const auto has = [](const char* name) { return DesignPrivilege::has(QString::fromUtf8(name)); };
    const bool add = has("公式->添加");
    ui->tbAdd->setEnabled(add);
    // The view's own add action follows the same right as the button, or adding would stay
    // possible through the view.
    ui->view->addAction()->setEnabled(add);
    ui->tbDel->setEnabled(has("公式->删除"));
    ui->tbEdit->setEnabled(has("公式->编辑"));
    ui->tbSearch->setEnabled(has("公式->搜索"));
    ui->tbImport->setEnabled(has("公式->导入"));
    ui->tbExport->setEnabled(has("公式->导出"));
    ui->pbSetting->setEnabled(has("公式->设置"));
    // Found by object name inside the group panel: a check box named cbEdit must exist there, for
    // the pointer is used as it comes.
    ui->designGroupManage->findChild<QCheckBox*>(QStringLiteral("cbEdit"))->setEnabled(has("公式目录->编辑"));
}

void DesignDlg::setKeepOpen(bool keep)
{
    keepOpen = keep;
}

void DesignDlg::selectDesign(int id)
{
    ui->view->selectDesign(id);
}

void DesignDlg::showGridBarDesigns()
{
    const QString group = tr("格条计算");
    ui->leSearchGroup->setText(group);
    ui->view->filterByGroup(group);
    show();
}

void DesignDlg::showAllDesigns()
{
    showAll();
    show();
}

// With keepOpen off the dialog is hidden as accepted before the signal goes out, so receivers run
// with the picker already gone.
void DesignDlg::doDesignSelected(int id)
{
    if (!keepOpen)
        accept();
    emit designSelected(id);
}

void DesignDlg::searchByName()
{
    ui->view->filterByName(ui->leSearchName->text());
}

void DesignDlg::searchByGroups(const QStringList& groups)
{
    if (!groups.isEmpty())
        ui->leSearchGroup->setText(groups.first());
    // Clearing a filled field emits textChanged and so filters by an empty name; the group filter
    // must follow to be the last one applied.
    ui->leSearchName->clear();
    ui->view->filterByGroups(groups);
}

void DesignDlg::searchByGroup(const QString& group)
{
    ui->leSearchGroup->setText(group);
    ui->leSearchName->clear();
    ui->view->filterByGroup(group);
}

void DesignDlg::showAll()
{
    const QString text = ui->leSearchName->text();
    ui->leSearchName->clear();
    ui->leSearchGroup->clear();
    // An already empty field emits no textChanged when cleared, so the empty filter is set here;
    // otherwise clear() has just done it through searchByName().
    if (text.isEmpty())
        ui->view->filterByName(QString());
}

void DesignDlg::showCurrentDesignInfo(const QString& group, const QString& name, const QString& tag, qreal priority)
{
    ui->leCurrentGroup->setText(group);
    ui->leCurrentName->setText(name);
    ui->leCurrentPriority->setText(MoneyText::text(priority));
    // Strips the markup: <b>A</b><br>B is shown as "A B", the line break becoming a space in
    // simplified().
    QTextDocument document;
    document.setHtml(tag);
    ui->teCurrentTag->setPlainText(document.toPlainText().simplified());
}

void DesignDlg::setting()
{
    if (!DesignPrivilege::check(this, QStringLiteral("公式->设置")))
        return;
    DesignSettingDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Read anew before the refresh, so that it runs with the settings just accepted.
    g_icon_height = LocalSetting::getIconHeight();
    g_icon_width = LocalSetting::getIconWidth();
    g_icon_hidden = LocalSetting::isIconHidden();
    g_icon_cache = LocalSetting::isIconCache();
    ui->view->refresh();
}

void DesignDlg::closeEvent(QCloseEvent* event)
{
    // Group edits left unsaved are stored as the window goes, and a refusal is told while it is still shown.
    ui->designGroupManage->save();
    // The base class handler isn't called, so closing emits no rejected().
    event->ignore();
    hide();
}
