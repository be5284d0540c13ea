#include "linepricing.h"

#include "doormodel.h"
#include "globalparam.h"

#include <QCoreApplication>
#include <QList>
#include <cmath>

namespace {
QString squareMetres()
{
    return QCoreApplication::translate("OrderForm", "平方");
}

QString metres()
{
    return QCoreApplication::translate("OrderForm", "米");
}

bool same(double a, double b)
{
    return std::fabs(a - b) < 1e-9 * std::max(1.0, std::fabs(a));
}
}

namespace LinePricing {

Result price(Rule rule, DoorModel& door, double unitPrice, double minArea, bool moneyFixed, double fixedMoney)
{
    const int leaves = door.count;
    const int suits = door.suitCount();
    Result r;
    r.unit = squareMetres();
    switch (rule) {
    case ByDoorHole:
        r.quantity = std::max(door.holeArea(), minArea) * suits;
        r.money = unitPrice * r.quantity;
        break;
    case ByProductDoor: {
        double area = door.productArea();
        // No leaves: no area per leaf to raise.
        if (leaves > 0 && area / leaves < minArea)
            area = minArea * leaves;
        r.quantity = area * suits;
        r.money = unitPrice * r.quantity;
        break;
    }
    case ByCount:
        r.money = unitPrice * leaves;
        break;
    case ByPerimeter:
        r.quantity = door.perimeter();
        r.unit = metres();
        r.money = unitPrice * r.quantity;
        break;
    case NoRule:
        break;
    }
    if (moneyFixed && std::trunc(fixedMoney) != 0)
        r.money = fixedMoney;
    r.quantity = roundByPrecision(r.quantity, AreaPrecision);
    r.money = roundByPrecision(r.money, MoneyPrecision);
    return r;
}

Rule ruleOf(DoorModel& door, double unitPrice, double quantity, const QString& unit, double money, Rule preferred,
    double* minArea)
{
    // Each rule with the minimum that would give the stored quantity (0 when none is needed).
    struct Candidate {
        Rule rule;
        double min;
    };
    QList<Candidate> fits;
    const int suits = door.suitCount();
    const int leaves = door.count;
    if (unit == metres()) {
        if (same(price(ByPerimeter, door, unitPrice, 0).quantity, quantity))
            fits << Candidate { ByPerimeter, 0 };
    } else {
        for (Rule rule : { ByDoorHole, ByProductDoor }) {
            if (same(price(rule, door, unitPrice, 0).quantity, quantity)) {
                fits << Candidate { rule, 0 };
                continue;
            }
            // A minimum raised the area: it is the stored quantity per suit (per leaf for the finished door).
            double min = quantity / suits;
            if (rule == ByProductDoor)
                min = leaves > 0 ? min / leaves : -1;
            if (min > 0 && same(price(rule, door, unitPrice, min).quantity, quantity))
                fits << Candidate { rule, min };
        }
        // Pricing by leaves stores no quantity: a line of quantity 0 is priced by its leaves unless its money
        // is 0 and an area rule gives it (no area at all); a money that differs is one its formula fixed.
        if (quantity == 0) {
            const bool areaOfNothing = money == 0 && !fits.isEmpty();
            if (!areaOfNothing || same(price(ByCount, door, unitPrice, 0).money, money)) {
                if (minArea)
                    *minArea = 0;
                return ByCount;
            }
        }
    }
    if (fits.isEmpty())
        return NoRule;
    // A rule that needs no minimum explains the quantity better than one that needs it.
    const auto rank = [preferred](const Candidate& c) { return (c.min > 0 ? 2 : 0) + (c.rule == preferred ? 0 : 1); };
    Candidate chosen = fits.first();
    for (const Candidate& c : fits)
        if (rank(c) < rank(chosen))
            chosen = c;
    if (minArea)
        *minArea = chosen.min;
    return chosen.rule;
}
}
