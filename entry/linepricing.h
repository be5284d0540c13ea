#pragma once

#include <QString>

class DoorModel;

// How an order line is priced from its door data: the pricing rules of the entry form, and, for a stored
// line, which rule and minimum area give back what it was priced at.
namespace LinePricing {
enum Rule { NoRule = 0, ByDoorHole, ByProductDoor, ByCount, ByPerimeter };

struct Result {
    double quantity = 0;
    QString unit;
    double money = 0;
};

// Quantity, unit and money of the rule, rounded at the area and money precisions. Leaves are the door's
// count, suits its extra data's suit count (at least 1). A fixed money whose whole part is not 0 replaces
// the priced money.
Result price(
    Rule rule, DoorModel& door, double unitPrice, double minArea, bool moneyFixed = false, double fixedMoney = 0);

// The rule (and its minimum area) under which the door and price give the stored quantity and unit; the
// preferred rule wins when several do. A line of quantity 0 is priced by leaves (its money may be one its
// formula fixed) unless it is an area line of no area. NoRule when none does.
Rule ruleOf(DoorModel& door, double unitPrice, double quantity, const QString& unit, double money, Rule preferred,
    double* minArea);
}
