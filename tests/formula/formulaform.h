#pragma once

// The least of an order entry form that a running formula reads and writes, for the formula tests:
// the named input widgets, the colour box, the description, the design tile and the rows kept in
// memory as "name|size|count|color|spec|item" and, with every value, as calls.

#include "designbox.h"
#include "orderformhost.h"
#include "orderformscript.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTextEdit>
#include <QWidget>

class FormulaForm : public QWidget, public OrderFormHost {
public:
    FormulaForm()
    {
        for (const char* name : { "leHeight", "leWidth", "leCount", "leSuitCount", "leUpWindow", "leDownWindow",
                 "leDoorHeight", "lePrice", "lePdtCode", "lePdtSize", "leAreaLimt" }) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QString::fromLatin1(name));
        }
        color = new QComboBox(this);
        color->setObjectName(QStringLiteral("cbColor"));
        color->addItems({ QStringLiteral("白色"), QStringLiteral("香槟"), QStringLiteral("Bai") });
        productName = new QComboBox(this);
        productName->setObjectName(QStringLiteral("cbPdtName"));
        productName->setEditable(true);
        desc = new QTextEdit(this);
        desc->setObjectName(QStringLiteral("teDesc"));
        tile = new DesignBox(this);
        tile->setObjectName(QStringLiteral("designBox"));
        script = new OrderFormScript(this);
    }

    void addOutItem(const QString& name, const QString& size, double area, int count, double total,
        const QString& color, const QString& spec, const QString& itemName) override
    {
        rows << QStringList { name, size, QString::number(count), color, spec, itemName }.join(QLatin1Char('|'));
        // Every value exactly, a null text as "~".
        const auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("~") : s; };
        const auto number = [](double v) { return QString::number(v, 'g', 17); };
        calls << QStringList { text(name), text(size), number(area), QString::number(count), number(total), text(color),
            text(spec), text(itemName) }
                     .join(QLatin1Char('|'));
    }
    void setMoney(double m) override { money = m; }
    void addWorkSteps(const QStringList& names) override
    {
        for (const QString& s : names)
            if (!steps.contains(s))
                steps << s;
    }

    QLineEdit* edit(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }
    void setSize(int height, int width, int count)
    {
        edit("leHeight")->setText(QString::number(height));
        edit("leWidth")->setText(QString::number(width));
        edit("leCount")->setText(QString::number(count));
    }

    // Stores a design holding the formula, loads it into the tile and runs it.
    bool run(const QString& formula, const QString& group = QString())
    {
        static int n = 0;
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES (?, ?, ?)"));
        q.addBindValue(QStringLiteral("公式%1").arg(++n));
        q.addBindValue(formula);
        q.addBindValue(group);
        if (!q.exec())
            return false;
        tile->loadInfo(q.lastInsertId().toInt());
        tile->runScript(script);
        return true;
    }

    QComboBox* color;
    QComboBox* productName;
    QTextEdit* desc;
    DesignBox* tile;
    OrderFormScript* script;
    QStringList rows;
    QStringList calls;
    QStringList steps;
    double money = 0;
};
