#include "stamake.h"

#include "listpages.h"
#include "makegivedlg.h"
#include "makelogdlg.h"
#include "numberfield.h"
#include "ordermodel.h"
#include "processprivileges.h"
#include "sqlfilter.h"
#include "stamakesearchpanel.h"
#include "stepdefinemodel.h"
#include "stepitemmodel.h"
#include "usermodel.h"
#include "workermodel.h"
#include "xinfodlg.h"

#include <QHideEvent>
#include <QLocale>

namespace {
const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

StaMake::StaMake(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    searchPanel = new StaMakeSearchPanel(this);
    searchPanel->dteFrom->setDateTime(QDate::currentDate().startOfDay());
    searchPanel->dteTo->setDateTime(QDateTime::currentDateTime());
    deNav->setDate(QDate::currentDate());
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    cbDayScop->setCurrentText(searchPanel->cbDayCount->currentText());
    fillChoiceLists();
    connectSignals();
    listDay(QDate::currentDate());
    tbPrint->hide();
    applyPrivileges();
}

StaMake::~StaMake() = default;

bool StaMake::mayAssign()
{
    UserModel* user = UserModel::currentUser();
    return user->hasPrivilege(QString::fromUtf8(ProcessPrivilege::BatchAssign))
        || user->hasPrivilege(QString::fromUtf8(ProcessPrivilege::ManageAssign));
}

void StaMake::setVisible(bool visible)
{
    // Every window that opens this one is gated here, whoever made it.
    const bool opening = visible && !isVisible();
    if (opening && !mayAssign()) {
        XInfoDlg::information(parentWidget(), tr("提示"), tr("您没有工作分配的权限"));
        return;
    }
    // Opened again later, the window shows today's steps as they are now, not the list it had; the
    // first time it has just listed them.
    if (opening && shownBefore)
        today();
    shownBefore = shownBefore || opening;
    QDialog::setVisible(visible);
}

void StaMake::fillChoiceLists()
{
    searchPanel->cbStepName->clear();
    searchPanel->cbStepName->addItems(StepDefineModel::getNames());
    searchPanel->cbStepName->setCurrentIndex(-1);
    searchPanel->cbWorker->clear();
    searchPanel->cbWorker->addItems(WorkerModel::getNames());
    searchPanel->cbWorker->setCurrentIndex(-1);
    cbDayScop->hide();
    lDayScope->hide();
}

void StaMake::connectSignals()
{
    StaMakeSearchPanel* p = searchPanel;
    connect(p->cbDayCount, &QComboBox::editTextChanged, this, &StaMake::doDayChange);
    connect(p->cboxWorker, &QCheckBox::toggled, p->cbWorker, &QWidget::setEnabled);
    connect(p->cboxStep, &QCheckBox::toggled, p->cbStepName, &QWidget::setEnabled);
    connect(p->cboxWorker, &QCheckBox::toggled, this, &StaMake::filter);
    connect(p->cboxStep, &QCheckBox::toggled, this, &StaMake::filter);
    connect(p->tbShowAll, &QToolButton::clicked, this, &StaMake::showAll);
    connect(p->cbStepName, &QComboBox::currentIndexChanged, this, &StaMake::filter);
    connect(p->cbStepName, &QComboBox::editTextChanged, this, &StaMake::filter);
    connect(p->cbWorker, &QComboBox::editTextChanged, this, &StaMake::filter);
    connect(p->cbWorker, &QComboBox::currentIndexChanged, this, &StaMake::filter);
    connect(p->dteFrom, &QDateTimeEdit::dateChanged, this, &StaMake::filter);
    connect(p->dteTo, &QDateTimeEdit::dateChanged, this, &StaMake::filter);
    connect(p->tbSearch, &QToolButton::clicked, this, &StaMake::filter);
    connect(tbExcel, &QToolButton::clicked, view, &StepItemView::toExcel);
    connect(pbFilter, &QPushButton::clicked, this, &StaMake::showSearchPanel);
    connect(tbMakeGive, &QToolButton::clicked, this, &StaMake::doGiveStuff);
    connect(tbMakeLog, &QToolButton::clicked, this, &StaMake::showGiveLog);
    connect(view, &StepItemView::give, this, &StaMake::doGiveStuff);
    connect(p->leSearch, &QLineEdit::returnPressed, this, &StaMake::filter);
    // The hidden day list follows the panel's by its text, whatever order either list has.
    connect(p->cbDayCount, &QComboBox::currentTextChanged, cbDayScop, &QComboBox::setCurrentText);
    connect(tbPrev, &QToolButton::clicked, this, &StaMake::toPrev);
    connect(tbNext, &QToolButton::clicked, this, &StaMake::toNext);
    connect(tbToday, &QToolButton::clicked, this, &StaMake::today);
    connect(deNav, &QDateEdit::dateChanged, this, &StaMake::listDay);
    connect(view, &StepItemView::needShowAssignedLog, this, &StaMake::viewAssociateLog);
    connect(tbDel, &QToolButton::clicked, view, &StepItemView::del);
    connect(tbEdit, &QToolButton::clicked, view, &StepItemView::edit);
    // A step finished or otherwise changed in the list changes the totals too, and the lists of the same
    // steps elsewhere.
    connect(view, &StepItemView::stepsEdited, this, &StaMake::showStatistic);
    connect(view, &StepItemView::stepsEdited, this, &StaMake::stepsChanged);
    connect(view, &StepItemView::finished, this, &StaMake::showStatistic);
    connect(view, &StepItemView::finished, this, &StaMake::stepsChanged);
}

void StaMake::applyPrivileges()
{
    UserModel* user = UserModel::currentUser();
    tbEdit->setEnabled(user->hasPrivilege(QString::fromUtf8(ProcessPrivilege::Edit)));
    tbDel->setEnabled(user->hasPrivilege(QString::fromUtf8(ProcessPrivilege::Delete)));
}

QString StaMake::timeCondition() const
{
    const QString column
        = searchPanel->rbStart->isChecked() ? QStringLiteral("`start_time`") : QStringLiteral("`end_time`");
    return QStringLiteral("%1 >= '%2' AND %1 <= '%3'")
        .arg(column, searchPanel->dteFrom->dateTime().toString(TimeFormat),
            searchPanel->dteTo->dateTime().toString(TimeFormat));
}

void StaMake::filter()
{
    QStringList parts;
    const QString step = searchPanel->cbStepName->currentText();
    if (searchPanel->cboxStep->isChecked() && !step.isEmpty())
        parts << SqlFilter::equals(QStringLiteral("name"), step);
    const QString worker = searchPanel->cbWorker->currentText();
    if (searchPanel->cboxWorker->isChecked() && !worker.isEmpty())
        parts << SqlFilter::equals(QStringLiteral("worker"), worker);
    parts << timeCondition();
    const QString keyword = searchPanel->leSearch->text();
    if (!keyword.isEmpty())
        parts << QLatin1Char('(')
                + SqlFilter::contains(
                    { QStringLiteral("`order_code`"), QStringLiteral("`customer`"), QStringLiteral("`item_name`"),
                        QStringLiteral("`item_code`"), QStringLiteral("`size`"), QStringLiteral("`note`") },
                    keyword)
                + QLatin1Char(')');
    currentFilter = parts.join(QStringLiteral(" AND "));
    view->stepModel()->setNarrowFilter(true);
    view->doFilter(currentFilter);
    showStatistic();
}

void StaMake::setRangeFromData(const XSqlTabelModel::FirstPage& range)
{
    if (!range.ok || range.rows <= 0 || range.values.size() < 2)
        return;
    const QDateTime first = range.values[0].toDateTime();
    const QDateTime last = range.values[1].toDateTime();
    if (first.isValid() && last.isValid()) {
        // Show all lists the range itself, in id order through the primary key: the edits listing the
        // range on their own would sort every step of it by the day index first.
        const QSignalBlocker blockFrom(searchPanel->dteFrom);
        const QSignalBlocker blockTo(searchPanel->dteTo);
        searchPanel->dteFrom->setDateTime(first);
        searchPanel->dteTo->setDateTime(last);
    }
    const qint64 days = first.isValid() && last.isValid() ? first.date().daysTo(last.date()) : 0;
    const QSignalBlocker block(searchPanel->cbDayCount);
    searchPanel->cbDayCount->setEditText(QString::number(days));
}

void StaMake::showAll()
{
    // The range of every step, the first page and the sums over every step are read on the list's own thread:
    // a steps' table another session holds leaves the window answering. A range that could not be read lists
    // the range the panel shows.
    ListPages::forModel(view->stepModel())
        ->readAside(StepItemModel::timeRangeStatement(searchPanel->rbStart->isChecked()),
            [this](const XSqlTabelModel::FirstPage& range) {
                setRangeFromData(range);
                currentFilter = timeCondition();
                // The range of every step: the table in id order is the quick way.
                view->stepModel()->setNarrowFilter(false);
                view->searchInBackground(currentFilter);
                showStatistic();
            });
}

void StaMake::doDayChange()
{
    int days = 0;
    if (!NumberField::readCount(searchPanel->cbDayCount, &days))
        return;
    const QDateTime to = searchPanel->dteTo->dateTime();
    const QDateTime from(to.date().addDays(-days), searchPanel->dteFrom->time());
    if (from == searchPanel->dteFrom->dateTime())
        filter();
    else
        searchPanel->dteFrom->setDateTime(from);
}

void StaMake::toNext()
{
    deNav->setDate(deNav->date().addDays(1));
}

void StaMake::toPrev()
{
    deNav->setDate(deNav->date().addDays(-1));
}

void StaMake::today()
{
    // A day that changes lists itself; today again is listed anew here.
    if (deNav->date() == QDate::currentDate())
        listDay(QDate::currentDate());
    else
        deNav->setDate(QDate::currentDate());
}

void StaMake::listDay(const QDate& day)
{
    currentFilter = StepItemModel::startDayFilter(day);
    view->stepModel()->setNarrowFilter(true);
    view->filterByStartDate(day);
    showStatistic();
}

void StaMake::showStatistic()
{
    const auto show = [this](double quantity, double money) {
        const QLocale c = QLocale::c();
        searchPanel->lQuantity->setText(c.toString(quantity, 'f', 2));
        lQuantitySum->setText(c.toString(quantity, 'f', 2));
        searchPanel->lMoney->setText(tr("%1元").arg(c.toString(money, 'f', 2)));
        lMoneySum->setText(c.toString(money, 'f', 2));
    };
    // Sums that could not be read show nothing, never the last condition's beside these rows.
    const auto clear = [this] {
        for (QLabel* sum : { searchPanel->lQuantity, lQuantitySum, searchPanel->lMoney, lMoneySum })
            sum->clear();
    };
    // Read on the list's own thread: the sums over every step take as long as the firm's history. Sums asked
    // for one after the other come in that order, so the last condition's stay. The list's rows came before
    // them: sums beside a list that could not be read are not shown either.
    StepItemModel* model = view->stepModel();
    if (ListPages* pages = ListPages::of(model)) {
        pages->readAside(
            StepItemModel::sumsStatement(currentFilter), [show, clear, model](const XSqlTabelModel::FirstPage& page) {
                if (page.ok && page.rows > 0 && page.values.size() >= 2 && model->query().isActive())
                    show(page.values[0].toDouble(), page.values[1].toDouble());
                else
                    clear();
            });
        return;
    }
    double quantity = 0;
    double money = 0;
    if (StepItemModel::getSums(currentFilter, &quantity, &money))
        show(quantity, money);
    else
        clear();
}

void StaMake::refreshCodeList()
{
    searchPanel->setCodeList(OrderModel::getAllCodes());
}

void StaMake::showSearchPanel()
{
    searchPanel->show();
    refreshCodeList();
}

void StaMake::doGiveStuff()
{
    if (!giveDlg) {
        giveDlg = new MakeGiveDlg(this);
        connect(giveDlg, &MakeGiveDlg::viewLog, this, &StaMake::showGiveLog);
        connect(giveDlg, &MakeGiveDlg::logSaved, this, &StaMake::refreshLogLog);
        connect(giveDlg, &MakeGiveDlg::logSaved, this, &StaMake::refreshList);
    }
    const QModelIndexList rows = view->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("至少要选择一行"));
        return;
    }
    QList<int> ids;
    bool refused = false;
    for (const QModelIndex& index : rows) {
        const QString step = view->model()->index(index.row(), 2).data().toString();
        if (giveDlg->setCurrentStep(step))
            ids << index.data().toInt();
        else
            refused = true;
    }
    if (refused)
        XInfoDlg::information(this, tr("提示"), tr("相同加工环节才能一次性分配"));
    giveDlg->addStepItems(ids);
    giveDlg->show();
}

void StaMake::refreshList()
{
    view->refresh();
    showStatistic();
    emit stepsChanged();
}

void StaMake::showGiveLog()
{
    if (!logDlg) {
        logDlg = new MakeLogDlg(this);
        connect(logDlg, &MakeLogDlg::needRefreshStepItem, this, &StaMake::refreshList);
    }
    logDlg->activateWindow();
    logDlg->show();
    logDlg->setFocus(Qt::OtherFocusReason);
    logDlg->refresh();
}

void StaMake::refreshLogLog()
{
    if (logDlg)
        logDlg->refresh();
}

void StaMake::viewAssociateLog(int stepItemId)
{
    showGiveLog();
    logDlg->showAssociatedByStepItemId(stepItemId);
}

void StaMake::hideEvent(QHideEvent* event)
{
    // Minimised, the window keeps its helpers where they are.
    if (!event->spontaneous() || !isMinimized()) {
        searchPanel->hide();
        if (giveDlg)
            giveDlg->hide();
        if (logDlg)
            logDlg->hide();
    }
    QDialog::hideEvent(event);
}
