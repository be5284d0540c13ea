/*
 * Fills a dock with the customer behind an order. Each request clears the fields, takes the next
 * number from asked and hands one statement to the reader; the answer is used only while its
 * number is still the latest, and customerShown follows. A lookup by name fills the same fields
 * directly, without a number. The customer id and name kept by either path are what the detail
 * form loads and what the fields are read again by afterwards.
 */
#include "customerpanel.h"

#include "customerform.h"
#include "customermodel.h"
#include "pagereader.h"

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

void CustomerPanel::clearFields()
{
    customerId = -1;
    customerName.clear();
    for (QLineEdit* field : { leCustomer, leTel, leAddress, leFax, leRegion, leSalesman, leCategory })
        field->clear();
    teNote->clear();
}

bool CustomerPanel::isReading() const
{
    return shown != asked;
}

void CustomerPanel::showCustomerOfOrder(int orderId)
{
    // The number is taken before the id is checked, so asking for no order also outdates a read
    // still under way.
    const quint64 number = ++asked;
    clearFields();
    if (orderId < 1) {
        shown = number;
        emit customerShown();
        return;
    }
    if (!reader)
        reader = new PageReader(this);
    // The customer a lookup by the order's name finds: the first of that name. The order id is a number.
    const QString statement = QStringLiteral(
        "SELECT `o`.`customer`, `c`.`id`, `c`.`telephone`, `c`.`address`, `c`.`fax`, `c`.`region`, `c`.`salesman`, "
        "`c`.`category`, `c`.`note` FROM `order` `o` LEFT JOIN `customer` `c` ON `c`.`id` = (SELECT `id` FROM "
        "`customer` WHERE `name` = `o`.`customer` ORDER BY `id` LIMIT 1) WHERE `o`.`id` = %1")
                                  .arg(orderId);
    reader->readAside(statement, [this, number](const XSqlTabelModel::FirstPage& page) {
        // With two orders asked for in a row as numbers 1 and 2, the first answer carries 1 while
        // asked is 2: it is dropped without a signal.
        if (number != asked)
            return;
        // Set even when the read failed, or isReading() would stay true; the fields then remain
        // empty.
        shown = number;
        if (!page.ok)
            qWarning("customer of the order not read: %s", qPrintable(page.error.text()));
        // The left join gives an existing order its row even when no customer has that name: the
        // name is shown and the null id becomes -1. An order that is gone gives no row.
        if (page.ok && page.rows == 1) {
            const auto value = [&page](int column) { return page.values.at(size_t(column)); };
            customerName = value(0).toString();
            customerId = value(1).isNull() ? -1 : value(1).toInt();
            leCustomer->setText(customerName);
            leTel->setText(value(2).toString());
            leAddress->setText(value(3).toString());
            leFax->setText(value(4).toString());
            leRegion->setText(value(5).toString());
            leSalesman->setText(value(6).toString());
            leCategory->setText(value(7).toString());
            teNote->setPlainText(value(8).toString());
        }
        emit customerShown();
    });
}

void CustomerPanel::moreInfo()
{
    CustomerForm form(this);
    form.load(customerId);
    form.showMore(true);
    if (form.exec() == QDialog::Accepted)
        showCustomer(customerName);
}
