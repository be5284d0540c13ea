#include "orderform.h"
#include "orderformscript.h"
#include "systemparam.h"
#include "ui_orderform.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

OrderForm::OrderForm(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::OrderForm)
{
    ui->setupUi(this);
    formScript = new OrderFormScript(this);
    itemId = SystemParam::nextTempId();
}

OrderForm::~OrderForm()
{
    delete ui;
}

void OrderForm::addOutItem(const QString& name, const QString& size, double area, int count, double total,
    const QString& color, const QString& spec, const QString& itemName)
{
    // Stored at once under the line's id, so the rows are there in the order the formula made them.
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, `total`, "
                             "`color`, `spec`, `item_name`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v : { QVariant(itemId), QVariant(name), QVariant(size), QVariant(area), QVariant(count),
             QVariant(total), QVariant(color), QVariant(spec), QVariant(itemName) })
        q.addBindValue(v);
    if (!q.exec())
        qWarning("cutting-list row not stored: %s", qPrintable(q.lastError().text()));
}

void OrderForm::setMoney(double value)
{
    moneyFixed = true;
    money = value;
}

void OrderForm::addWorkSteps(const QStringList& names)
{
    for (const QString& name : names)
        if (!name.isEmpty() && !steps.contains(name))
            steps << name;
}
