/*
 * Turns the state of the dock's widgets into an SQL condition and emits it through needFilter().
 * Return in the keyword field, the filter button and a changed index in one of the four combo
 * boxes all end in sendFilter(), which asks filterText() for the condition of the moment. cbMore
 * decides whether that is the keyword or the choice of the checked radio button; the two are never
 * combined. Clicking a radio button reloads its combo box with the current names.
 */
#include "customerfilter.h"

#include "customercategorymodel.h"
#include "regionmodel.h"
#include "salesmanmodel.h"
#include "shopmodel.h"
#include "sqlfilter.h"

CustomerFilter::CustomerFilter(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    connect(rbCategory, &QRadioButton::clicked, this, &CustomerFilter::setupCategory);
    connect(rbRegion, &QRadioButton::clicked, this, &CustomerFilter::setupRegion);
    connect(rbSalesman, &QRadioButton::clicked, this, &CustomerFilter::setupSalesman);
    connect(rbShop, &QRadioButton::clicked, this, &CustomerFilter::setupShop);
    connect(cbMore, &QCheckBox::clicked, gbCategory, &QGroupBox::setVisible);
    connect(tbFilter, &QToolButton::clicked, this, &CustomerFilter::sendFilter);
    connect(leKeywords, &QLineEdit::returnPressed, this, &CustomerFilter::sendFilter);
    // toggled also fires for the button that loses the check, so its combo box is disabled as
    // another is enabled; clicked would reach only the button pressed.
    connect(rbCategory, &QRadioButton::toggled, cbCategory, &QComboBox::setEnabled);
    connect(rbRegion, &QRadioButton::toggled, cbRegion, &QComboBox::setEnabled);
    connect(rbSalesman, &QRadioButton::toggled, cbSalesman, &QComboBox::setEnabled);
    connect(rbShop, &QRadioButton::toggled, cbShop, &QComboBox::setEnabled);
    connect(cbCategory, &QComboBox::currentIndexChanged, this, &CustomerFilter::sendFilter);
    connect(cbRegion, &QComboBox::currentIndexChanged, this, &CustomerFilter::sendFilter);
    connect(cbSalesman, &QComboBox::currentIndexChanged, this, &CustomerFilter::sendFilter);
    connect(cbShop, &QComboBox::currentIndexChanged, this, &CustomerFilter::sendFilter);
    gbCategory->hide();
    // The contents keep to their size hint, so they grow and shrink as gbCategory is shown and
    // hidden.
    dockWidgetContents->layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Filling a box moves its current index and so can already emit needFilter; nobody is
    // connected to this object while its constructor runs.
    setupCategory(true);
    setupRegion(true);
    setupSalesman(true);
    setupShop(true);
}

void CustomerFilter::showMoreOptions()
{
    leKeywords->setEnabled(false);
    // setChecked() does not emit clicked, the signal that shows gbCategory after a user's click,
    // so the group is shown separately.
    cbMore->setChecked(true);
    gbCategory->show();
}

void CustomerFilter::setupShop(bool on)
{
    if (!on)
        return;
    cbShop->clear();
    cbShop->addItems(ShopModel::getNames());
}

void CustomerFilter::setupCategory(bool on)
{
    if (!on)
        return;
    cbCategory->clear();
    cbCategory->addItems(CustomerCategoryModel::getNames());
}

void CustomerFilter::setupRegion(bool on)
{
    if (!on)
        return;
    cbRegion->clear();
    cbRegion->addItems(RegionModel::getNames());
}

void CustomerFilter::setupSalesman(bool on)
{
    if (!on)
        return;
    cbSalesman->clear();
    cbSalesman->addItems(SalesmanModel::getNames());
}

QString CustomerFilter::filterText() const
{
    if (cbMore->isChecked()) {
        if (rbCategory->isChecked())
            return SqlFilter::equals(QStringLiteral("category"), cbCategory->currentText());
        if (rbRegion->isChecked())
            return SqlFilter::equals(QStringLiteral("region"), cbRegion->currentText());
        if (rbSalesman->isChecked())
            return SqlFilter::equals(QStringLiteral("salesman"), cbSalesman->currentText());
        if (rbShop->isChecked())
            return SqlFilter::equals(QStringLiteral("shop"), cbShop->currentText());
        // No radio button is checked: no condition, and the keyword is not used instead.
        return QString();
    }
    const QString keyword = leKeywords->text();
    if (keyword.isEmpty())
        return QString();
    return SqlFilter::contains(
        { QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("address"), QStringLiteral("linkman"),
            QStringLiteral("phone"), QStringLiteral("fax"), QStringLiteral("region") },
        keyword);
}

void CustomerFilter::sendFilter()
{
    emit needFilter(filterText());
}
