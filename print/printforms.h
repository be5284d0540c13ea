#pragma once

#include "systemparam.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The forms of the print console: which page template a form type reads and how each form's generator
// fills it from the database for the orders, lines or sales handed over. Nothing here opens a window:
// a unit template that cannot be read is named in errors(), and the console shows it.
class PrintForms {
public:
    // What the sale form prints of one sale. The sale records lie above the console, so the module that
    // owns them installs the reader (setSaleReader); without one every sale prints as a missing sale.
    struct SaleSheet {
        QString code;
        QString customer;
        QString note;
        double money_sum = 0;
        double money_get = 0;
        double money_cut = 0;
        // The item rows, every text escaped.
        QString itemRowsHtml;
    };
    using SaleReader = std::function<SaleSheet(int saleId)>;
    static void setSaleReader(const SaleReader& reader);

    enum Type {
        PlannerForm = 1,
        DeliveryForm = 2,
        WorkTag = 3,
        WorkForm = 4,
        OrderConfirmForm = 5,
        MoneyCheckForm = 6,
        DeliverGoods = 7,
        Mail = 8,
        ProductTag = 9,
        Glass = 10,
        Sale = 11,
    };

    // The page template file of a form type in the design folder, by the work form settings stored now.
    static QString templateFileName(int type);
    // The design folder of the program folder.
    static QString designDir();
    // Reads a template of the design folder (UTF-8); false when it is missing or unreadable.
    static bool readDesign(const QString& name, QString& text);

    // Runs the generator of the form type on the page text; a type without one leaves it as it is.
    void fillTemplate(int type, QString& html) { fillTemplate(type, html, *this); }
    // The same through a target that has the generators under their names (these forms, or the console
    // that hands them on), so that which generator fills which form type is decided in one place.
    template <class Target> void fillTemplate(int type, QString& html, Target& target);
    // The unit templates the last fill could not read, each as a sentence naming the file.
    const QStringList& errors() const { return m_errors; }

    void fillPlannerForm(QString& html);
    void fillDeliveryForm(QString& html);
    void fillWorkTags(QString& html);
    void fillWorkForm(QString& html);
    void fillWorkFormHor(QString& html);
    void fillWorkFormAddup(QString& html);
    void fillOrderConfirmForm(QString& html);
    void fillDeliverGoods(QString& html);
    void fillDeliverGoodsAddup(QString& html);
    void fillGlassForm(QString& html);
    void fillProductTags(QString& html);
    void fillMoneyCheckForm(QString& html);
    // One page per sale of saleIds, in list order.
    void fillSaleForm(QString& html);
    // Blanks the placeholders of one cell of the add-up page that are still there.
    static void clearAddupCell(QString& page, int cell);

    QList<int> orderIds;
    QList<int> orderItemIds;
    QList<int> saleIds;

private:
    bool readUnit(const QString& name, const char* failure, QString& text);
    bool keeps(int itemId) const { return orderItemIds.isEmpty() || orderItemIds.contains(itemId); }

    QStringList m_errors;
};

template <class Target> void PrintForms::fillTemplate(int type, QString& html, Target& target)
{
    m_errors.clear();
    switch (type) {
    case PlannerForm:
        target.fillPlannerForm(html);
        break;
    case DeliveryForm:
        target.fillDeliveryForm(html);
        break;
    case WorkTag:
        target.fillWorkTags(html);
        break;
    case WorkForm:
        if (SystemParam::isWorkFormHor())
            target.fillWorkFormHor(html);
        else if (SystemParam::isWorkFormVer())
            target.fillWorkForm(html);
        else
            target.fillWorkFormAddup(html);
        break;
    case OrderConfirmForm:
        target.fillOrderConfirmForm(html);
        break;
    case DeliverGoods:
        if (SystemParam::isWorkFormAddup())
            target.fillDeliverGoodsAddup(html);
        else
            target.fillDeliverGoods(html);
        break;
    case MoneyCheckForm:
        target.fillMoneyCheckForm(html);
        break;
    case ProductTag:
        target.fillProductTags(html);
        break;
    case Glass:
        target.fillGlassForm(html);
        break;
    case Sale:
        target.fillSaleForm(html);
        break;
    default:
        break;
    }
}
