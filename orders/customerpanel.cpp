#include "customerpanel.h"

#include "customerform.h"
#include "customermodel.h"

CustomerPanel::CustomerPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    connect(tbCustomerMore, &QToolButton::clicked, this, &CustomerPanel::moreInfo);
}

CustomerPanel::~CustomerPanel() = default;

void CustomerPanel::showCustomer(const QString& name)
{
    const CustomerModel customer(name);
    customerId = customer.id;
    customerName = name;
    leCustomer->setText(name);
    leTel->setText(customer.telephone);
    leAddress->setText(customer.address);
    leFax->setText(customer.fax);
    leRegion->setText(customer.region);
    leSalesman->setText(customer.salesman);
    leCategory->setText(QStringLiteral("%1").arg(customer.category));
    teNote->setPlainText(customer.note);
}

void CustomerPanel::moreInfo()
{
    CustomerForm form(this);
    form.load(customerId);
    form.showMore(true);
    if (form.exec() == QDialog::Accepted)
        showCustomer(customerName);
}
