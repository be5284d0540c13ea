/*
 * Shows the customer list with search, filter and editing, and doubles as a picker. The buttons
 * either go straight to the view or pass through slots here that add the search text or a choice
 * of action. In select mode the chosen name leaves through the signal selected, after which the
 * dialog is accepted; otherwise a double-click edits the row.
 */
#include "customerdlg.h"

#include "usermodel.h"

#include <QAction>
#include <QMouseEvent>

CustomerDlg::CustomerDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(view, &QTableView::doubleClicked, this, &CustomerDlg::doubleClicked);
    connect(tbAdd, &QToolButton::clicked, this, &CustomerDlg::add);
    connect(tbDel, &QToolButton::clicked, view, &CustomerView::del);
    connect(tbEdit, &QToolButton::clicked, view, &CustomerView::edit);
    connect(tbAdvanceFilter, &QToolButton::clicked, this, &CustomerDlg::advanceFilter);
    connect(leKeywords, &QLineEdit::textChanged, view, &CustomerView::searchWhenTypingPauses);
    connect(tbShowAll, &QToolButton::clicked, this, &CustomerDlg::showAll);
    // In select mode 确定 picks the selected customer, as a double-click does.
    connect(tbOk, &QToolButton::clicked, this, [this] {
        // Without a current row the dialog still closes as accepted, but no name is sent.
        if (selectMode && view->currentIndex().isValid())
            emit selected(getCurrentName());
        accept();
    });
    // Changing window flags hides a window already shown, so this is done in the constructor,
    // before the first show.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    applyPrivileges();
}

// Runs once, from the constructor, so the buttons reflect the privileges at that moment. The
// view's own actions are set along with the buttons, as they are a second way to the same
// functions.
void CustomerDlg::applyPrivileges()
{
    tbAdd->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->添加")));
    tbDel->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->删除")));
    tbEdit->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->编辑")));
    tbAdvanceFilter->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->高级筛选")));
    leKeywords->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->搜索")));
    tbShowAll->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->搜索")));
    view->actFilter->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->高级筛选")));
    view->actImport->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->导入")));
    view->actExport->setEnabled(UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->导出")));
}

void CustomerDlg::setSelectMode()
{
    selectMode = true;
}

QString CustomerDlg::getCurrentName() const
{
    const QModelIndex current = view->currentIndex();
    // No current row gives an empty name; column 1 is read by position, so the model's column
    // order matters.
    if (!current.isValid())
        return QString();
    return view->model()->index(current.row(), 1).data().toString();
}

double CustomerDlg::getCurrentDiscount() const
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return 0;
    // Read by position as well. The result is 0 without a current row and also when the cell holds
    // no number, so a caller cannot tell these cases from a discount of 0.
    return view->model()->index(current.row(), 16).data().toDouble();
}

void CustomerDlg::hideEditButtons()
{
    tbAdd->hide();
    tbDel->hide();
    tbEdit->hide();
}

void CustomerDlg::setKeywords(const QString& keywords)
{
    // Setting a different text emits textChanged, so the search starts just as if the user had
    // typed it.
    leKeywords->setText(keywords);
}

void CustomerDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Reached only by double-clicks that no child widget has taken, such as those on the dialog's
    // bare area; the list reports its own through doubleClicked().
    if (event->button() == Qt::LeftButton)
        emit flip();
}

void CustomerDlg::doubleClicked()
{
    if (selectMode) {
        emit selected(getCurrentName());
        accept();
        return;
    }
    // Asked again here, because disabling the edit button does not stop a double-click on the
    // list.
    if (UserModel::currentUser()->hasPrivilege(QStringLiteral("客户->编辑")))
        view->edit();
}

void CustomerDlg::search()
{
    // Searches at once, whereas typing goes through the view's slot that waits for a pause.
    view->searchNames(leKeywords->text());
}

void CustomerDlg::add()
{
    // Hands over the search text, so a name looked for in vain need not be lost when adding it.
    view->add(leKeywords->text());
}

void CustomerDlg::advanceFilter()
{
    view->showFilterPanel();
    view->showAdvancedFilter();
}

void CustomerDlg::showAll()
{
    // Clearing a filled field emits textChanged and so renews the list through the search. An
    // empty field would emit nothing, so then the view is told directly.
    if (leKeywords->text().isEmpty())
        view->showAll();
    else
        leKeywords->clear();
}
