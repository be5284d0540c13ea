/*
 * Turns the state of the dock's widgets into one SQL condition and emits it through needFilter.
 * Changes reach sendFilter() directly or, for typed keywords, after the typingPause timer;
 * filterText() then collects a fragment from each of six methods. A criterion not in use answers
 * 1, which is true in SQL, so the fragments can be joined without special cases.
 */
#include "orderfilter.h"

#include "customercategorymodel.h"
#include "numberfield.h"
#include "ordermodel.h"
#include "regionmodel.h"
#include "salesmanmodel.h"
#include "shopmodel.h"
#include "sqlfilter.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QTimer>

namespace {
// The % on both sides lets the keyword match anywhere in a column. The character after ESCAPE has
// to be the one likeEscaped() puts before wildcards, otherwise a typed % or _ would match other
// text.
QString likeLiteral(const QString& keyword)
{
    return SqlFilter::literal(QLatin1Char('%') + SqlFilter::likeEscaped(keyword) + QLatin1Char('%'))
        + QStringLiteral(" ESCAPE '!'");
}
}

OrderFilter::OrderFilter(QWidget* parent)
    : QDockWidget(parent)
    , typingPause(new QTimer(this))
{
    setupUi(this);
    // start() on a running single-shot timer begins the 300 ms again, so a burst of keys leads to
    // one filter run.
    typingPause->setSingleShot(true);
    typingPause->setInterval(300);
    // Filling the dates and lists in initData() already triggers sendFilter() through these
    // connections, but nothing outside can be connected to needFilter while the object is being
    // built.
    createConnections();
    gbMore->hide();
    // With this constraint the dock's contents follow the layout's size when gbMore is shown or
    // hidden.
    dockWidgetContents->layout()->setSizeConstraint(QLayout::SetFixedSize);
    initData();
}

void OrderFilter::createConnections()
{
    connect(pbFilter, &QPushButton::clicked, this, &OrderFilter::sendFilter);
    connect(leKeywords, &QLineEdit::returnPressed, this, &OrderFilter::sendFilter);
    connect(leKeywords, &QLineEdit::textChanged, this, &OrderFilter::doTextChanged);
    connect(typingPause, &QTimer::timeout, this, &OrderFilter::sendFilter);
    connect(deFrom, &QDateEdit::dateChanged, this, &OrderFilter::sendFilter);
    connect(deTo, &QDateEdit::dateChanged, this, &OrderFilter::sendFilter);
    connect(cbMouthCount, &QComboBox::editTextChanged, this, &OrderFilter::doMonthChange);
    connect(bgMoney, &QButtonGroup::buttonClicked, this, &OrderFilter::sendFilter);
    connect(bgProcess, &QButtonGroup::buttonClicked, this, &OrderFilter::sendFilter);
    for (QRadioButton* b : { rbConfirmAll, rbConfirm, rbConfirmNot })
        connect(b, &QRadioButton::clicked, this, &OrderFilter::sendFilter);
    const QList<QPair<QRadioButton*, QComboBox*>> attributes
        = { { rbCategory, cbCategory }, { rbSalesman, cbSalesman }, { rbRegion, cbRegion }, { rbShop, cbShop } };
    for (const auto& [button, combo] : attributes) {
        connect(combo, &QComboBox::currentIndexChanged, this, &OrderFilter::sendFilter);
        // The combo box can be used while its button is chosen; choosing another button disables
        // it again.
        connect(button, &QRadioButton::toggled, combo, &QWidget::setEnabled);
    }
    connect(tbMore, &QToolButton::clicked, this, &OrderFilter::changeToMoreMode);
}

void OrderFilter::initData()
{
    deFrom->setDate(QDate::currentDate().addMonths(-1));
    deTo->setDate(QDate::currentDate());
    const QList<QPair<QComboBox*, QStringList>> lists = {
        { cbCategory, CustomerCategoryModel::getNames() },
        { cbRegion, RegionModel::getNames() },
        { cbShop, ShopModel::getNames() },
        { cbSalesman, SalesmanModel::getNames() },
    };
    for (const auto& [combo, names] : lists) {
        combo->clear();
        combo->addItems(names);
    }
}

// With cbByCustomerInfo checked the keyword is also looked up in the customer table, whose
// matching names then select the orders. One arg() call fills every %1 in the text.
QString OrderFilter::getKeywordFilter() const
{
    const QString keyword = leKeywords->text();
    if (keyword.isEmpty())
        return QStringLiteral(" 1 ");
    const QString like = likeLiteral(keyword);
    if (!cbByCustomerInfo->isChecked())
        return QStringLiteral(" ( `code` LIKE %1 OR `customer` LIKE %1 OR `order_content` LIKE %1 OR "
                              "`order_description` LIKE %1 OR `note` LIKE %1  OR `customer` LIKE %1 )")
            .arg(like);
    return QStringLiteral("( ( `code` LIKE %1 OR `customer` LIKE %1 OR `order_content` LIKE %1 OR `note` LIKE %1 ) "
                          "OR `customer` IN (select customer.name from customer where       customer.code LIKE %1 OR "
                          "customer.address LIKE %1 OR customer.linkman LIKE %1 OR customer.phone LIKE %1 OR "
                          "customer.telephone LIKE %1 OR customer.fax LIKE %1   ) )")
        .arg(like);
}

// The three ranges do not overlap: 1 or more is paid, anything strictly between 0 and 1 partly
// paid, 0 or less unpaid.
QString OrderFilter::getPayFilter() const
{
    if (rbMoneyPayed->isChecked())
        return QStringLiteral("pay_status >= 1  ");
    if (rbMoneyPayedSome->isChecked())
        return QStringLiteral(" ( pay_status > 0 AND  pay_status < 1 )  ");
    if (rbMoneyPayedNothing->isChecked())
        return QStringLiteral(" pay_status <= 0  ");
    return QStringLiteral(" 1 ");
}

// Splits at the same limits as getPayFilter(): 0.99 still counts as partly done, 1 as completed.
QString OrderFilter::getProcessFilter() const
{
    if (rbProcessCompleted->isChecked())
        return QStringLiteral(" process_status >= 1   ");
    if (rbProcessSome->isChecked())
        return QStringLiteral(" ( process_status > 0 AND process_status < 1 )  ");
    if (rbProcessNothing->isChecked())
        return QStringLiteral(" process_status <= 0   ");
    return QStringLiteral(" 1  ");
}

QString OrderFilter::getReleaseFilter() const
{
    const QString mark = SqlFilter::literal(OrderModel::releaseMark());
    if (rbConfirm->isChecked())
        return QStringLiteral("`print` = %1").arg(mark);
    // In SQL a comparison of NULL with != is not true, so orders whose `print` is NULL need their
    // own test to appear as not released.
    if (rbConfirmNot->isChecked())
        return QStringLiteral(" ( `print` != %1 OR `print` IS NULL )  ").arg(mark);
    return QStringLiteral(" 1 ");
}

// The attributes belong to the customer, so the condition goes to the customer table and the names
// found there select the orders. An unchecked group sets no limit.
QString OrderFilter::getCustomerFilter() const
{
    if (!gbCustomer->isChecked())
        return QStringLiteral(" 1 ");
    QString condition;
    if (rbCategory->isChecked())
        condition = SqlFilter::equals(QStringLiteral("category"), cbCategory->currentText());
    else if (rbRegion->isChecked())
        condition = SqlFilter::equals(QStringLiteral("region"), cbRegion->currentText());
    else if (rbSalesman->isChecked())
        condition = SqlFilter::equals(QStringLiteral("salesman"), cbSalesman->currentText());
    else if (rbShop->isChecked())
        condition = SqlFilter::equals(QStringLiteral("shop"), cbShop->currentText());
    else
        return QStringLiteral(" 1 ");
    return QStringLiteral("  customer IN (SELECT `name` FROM customer WHERE %1  )").arg(condition);
}

// Both ends are included, so two equal dates give that one day; a start after the end matches
// nothing.
QString OrderFilter::getDateFilter() const
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral(" (`order_date` >= '%1'  AND `order_date` <= '%2' ) ")
        .arg(deFrom->date().toString(format), deTo->date().toString(format));
}

// AND binds tighter than OR, so a fragment that contains OR must bring its own parentheses, as the
// keyword and release fragments do.
QString OrderFilter::filterText() const
{
    return QStringList { getKeywordFilter(), getPayFilter(), getProcessFilter(), getReleaseFilter(),
        getCustomerFilter(), getDateFilter() }
        .join(QStringLiteral(" AND "));
}

// Stopping the timer keeps a pending typing pause from sending the condition a second time after
// Return or the button.
void OrderFilter::sendFilter()
{
    typingPause->stop();
    emit needFilter(filterText());
}

void OrderFilter::changeToMoreMode(bool on)
{
    gbMore->setVisible(on);
}

// Counts back from the end date: 3 months before 15 May is 15 February. The changed start date
// sends the filter through dateChanged; a text that is not a count leaves the date alone.
void OrderFilter::doMonthChange()
{
    int months = 0;
    if (NumberField::readCount(cbMouthCount, &months))
        deFrom->setDate(deTo->date().addMonths(-months));
}

void OrderFilter::doTextChanged()
{
    if (cbImmediately->isChecked())
        typingPause->start();
}

// Hiding keeps the widgets' values, so the dock comes back with the same criteria.
void OrderFilter::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
}

void OrderFilter::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    leKeywords->setFocus();
}
