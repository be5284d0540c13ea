#pragma once

#include <QString>
#include <QStringList>

// What a running formula asks of the order entry form beyond reading and writing its widgets:
// the form stores the cutting-list rows, the fixed money and the work steps of the line being entered.
class OrderFormHost {
public:
    virtual ~OrderFormHost() = default;
    // Stores one cutting-list row of the current line at once and shows it in the form.
    virtual void addOutItem(const QString& name, const QString& size, double area, int count, double total,
        const QString& color, const QString& spec, const QString& itemName)
        = 0;
    // The money of the current line, fixed by the formula in place of the priced money.
    virtual void setMoney(double money) = 0;
    // Adds the non-empty step names to the current line's work steps, without duplicates.
    virtual void addWorkSteps(const QStringList& steps) = 0;
};
