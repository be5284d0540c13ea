/*
 * Turns design pages into finished print HTML by replacing their $ placeholders with order, sale,
 * customer and company data. A fill method takes the page in html and leaves the result in the
 * same string, working from orderIds, orderItemIds or saleIds. Forms built from repeated blocks
 * first read a unit page from the design directory; when that fails they note it in m_errors and
 * return with html as it came. Several order forms read through OrderBatch, which collects its
 * tables once for all orders and owns the models the form points to. Plain record text is escaped
 * on its way in, while ready HTML parts go in as they are.
 */
#include "printforms.h"

#include "bankcardmodel.h"
#include "customermodel.h"
#include "cuttinglisthtml.h"
#include "deliverymodel.h"
#include "extcostmodel.h"
#include "globalparam.h"
#include "htmlfill.h"
#include "localsetting.h"
#include "manufacturermodel.h"
#include "orderitemmodel.h"
#include "orderitemrow.h"
#include "orderitemservice.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "paymodel.h"
#include "programdir.h"
#include "recordsql.h"
#include "stepitemmodel.h"
#include "systemparam.h"
#include "usermodel.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <functional>
#include <memory>

using HtmlFill::esc;
using HtmlFill::money;

namespace {
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateText(const QDate& date)
{
    // An invalid date gives empty text, so its place on the form stays blank.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString trForms(const char* text)
{
    // The lookup runs in the context PrintWizard, so a text used here has to stand under that
    // context in the translation files. A text without a translation comes back as written.
    return QCoreApplication::translate("PrintWizard", text);
}

// A line's part of a form, named by the line so that a print of some pages can tell the lines it carried: a block
// of its own for a part of blocks, an inline frame for a label that stands in a row of labels.
QString ofLine(int lineId, const QString& part, bool block = false)
{
    const QString element = block ? QStringLiteral("div") : QStringLiteral("span");
    // The part is joined on after arg() has run, so a "%1" inside a product name or a filled label
    // is left alone. The part must be HTML already: nothing is escaped here.
    return QStringLiteral("<%1 %2=\"%3\">")
               .arg(element, QLatin1String(OrderModel::lineAttribute), QString::number(lineId))
        + part + QStringLiteral("</%1>").arg(element);
}

// A line's cutting rows, each naming the line: they are what the workshop works from, so a print of some pages
// carries the line where they stand, not where the line's header does. The first row is the captions.
QString cuttingRowsOf(int lineId, const QString& rows)
{
    const QString plain = QStringLiteral("<tr>");
    const qsizetype captions = rows.indexOf(plain);
    // Without a bare row tag there is nothing to name, and the table goes back unchanged.
    if (captions < 0)
        return rows;
    const qsizetype after = captions + plain.size();
    const QString named
        = QStringLiteral("<tr %1=\"%2\">").arg(QLatin1String(OrderModel::lineAttribute), QString::number(lineId));
    // Only the text behind the first row tag is searched, which leaves the captions unnamed: of a
    // caption row and three cutting rows, three get the line's id. A row tag that already has
    // attributes does not match and stays as it is, so the tables passed in have to write their
    // cutting rows with a bare tag.
    return rows.left(after) + rows.mid(after).replace(plain, named);
}

// The name the forms print for the own company: the customer's brand when brands are on and it has one.
QString brandOr(const QString& own, const CustomerModel& customer, bool markOn)
{
    // The name comes back unescaped, and the callers escape it. With markOn set, a customer whose
    // category is empty still gets the own name.
    return markOn && !customer.category.isEmpty() ? customer.category : own;
}

// The placeholders every order-based page shares with the confirmation form, escaped.
void customerValues(HtmlFill::Values& v, const QString& customerName, const CustomerModel& customer)
{
    // The name is taken from the order or sale, not from the customer record, so it prints even
    // when no record bears that name.
    v[QStringLiteral("$customer-name")] = esc(customerName);
    v[QStringLiteral("$customer-tel")] = esc(customer.telephone);
    v[QStringLiteral("$customer-fax")] = esc(customer.fax);
    v[QStringLiteral("$customer-address")] = esc(customer.address);
    v[QStringLiteral("$customer-person")] = esc(customer.linkman);
}

// The name shown and the company are passed separately because the name may be the customer's
// brand while telephone, fax and address stay those of the own company.
void companyValues(HtmlFill::Values& v, const QString& shownName, const ManufacturerModel& company)
{
    v[QStringLiteral("$company-name")] = esc(shownName);
    v[QStringLiteral("$company-tel")] = esc(company.tel);
    v[QStringLiteral("$company-fax")] = esc(company.fax);
    v[QStringLiteral("$company-address")] = esc(company.address);
}

// The captions do not depend on the order, so the forms that print a page for each order fill them
// once and copy the map for every page.
void labelValues(HtmlFill::Values& v)
{
    QString name, code, quantity;
    OrderItemModel::getItemLabels(name, code, &quantity);
    v[QStringLiteral("$pdt-name-label")] = esc(name);
    v[QStringLiteral("$pdt-code-label")] = esc(code);
    v[QStringLiteral("$pdt-qtt-label")] = esc(quantity);
}

// Hands out the name unescaped; the forms escape it before it goes into a page.
QString userName()
{
    return UserModel::currentUser()->username;
}

// Runs a statement over the orders handed over, their distinct ids bound in place of "%1", and hands on
// each row: a form reads each table once, not once per order or line.
void forEachRow(const QString& sql, const QList<int>& ids, const std::function<void(const QSqlQuery&)>& row)
{
    // With no ids the statement is not run at all, which keeps an empty IN list out of the SQL.
    // The statement has to hold "%1" where the marks for the bound ids go. A failed read is only
    // logged: the form goes on with the rows it got. Rows come in the database's order, so callers
    // file them by order id and walk orderIds themselves.
    const QVariantList distinct = RecordSql::distinctIds(ids);
    if (!distinct.isEmpty() && !RecordSql::forEachRow(sql.arg(RecordSql::marks(int(distinct.size()))), distinct, row))
        qWarning("print form: %s", qPrintable(RecordSql::lastError()));
}

// The orders handed over, read for the form at once: each table once, not once an order or a line.
struct OrderBatch {
    // Orders and their customers are read here; lines, row texts and costs are read only by
    // readLines, readLinesAndRowTexts and readCosts. A form has to call the one it needs before it
    // uses those members, otherwise it finds them empty. Forms that take their lines from
    // linesOfOrder pass Lines::Skip, while picTable walks order->items and so needs the default.
    explicit OrderBatch(const QList<int>& ids, OrderModel::Lines items = OrderModel::Lines::Read)
        : orderIds(ids)
    {
        orderList = OrderModel::loadMany(ids, items);
        QStringList names;
        for (const auto& order : orderList) {
            // The hash holds plain pointers into orderList, which owns the models, so a pointer
            // taken from the batch is good only as long as the batch stands.
            orders.insert(order->id, order.get());
            names << order->customer;
        }
        // Orders name their customer by text rather than by id, hence the lookup by name.
        customers = CustomerModel::loadByNames(names);
    }
    // Null for an id whose order was not loaded; the forms test for it and either skip the order
    // or print without its values.
    const OrderModel* order(int id) const { return orders.value(id); }
    // Gives a customer in every case, so the forms read its fields without a test. For an unknown
    // name it is one shared empty model, static so that the reference stays good after the call.
    const CustomerModel& customer(const QString& name) const
    {
        static const CustomerModel none(-1);
        const auto found = customers.constFind(name);
        return found != customers.constEnd() && *found ? **found : none;
    }
    // Every line of the orders with its door data, rows and steps; also the lines that still carry the id of
    // an order row that is gone.
    void readLines(OrderItemModel::Rows rows = OrderItemModel::Rows::WithLines)
    {
        // Call this once a batch: lineList owns the lines, and reading again would replace them
        // while linesOfOrder still held pointers to the old ones.
        lineList = OrderItemModel::loadByOrders(orderIds, rows);
        for (const auto& line : lineList) {
            lines.insert(line->id, line.get());
            // A line is filed under the order id it carries, whether or not that order was loaded.
            // That is how fillWorkTags reaches the lines of an order that is gone.
            linesOfOrder[line->order_id] << line.get();
        }
    }
    // The lines with their door data, and the printed columns of their rows read plainly: a form printing
    // thousands of rows builds no record for each.
    void readLinesAndRowTexts()
    {
        // The lines have to come first, because the row texts are asked for by the keys of the
        // lines hash. The texts are filed by line id, and a line without rows simply gives an
        // empty list when looked up.
        readLines(OrderItemModel::Rows::OnDemand);
        rowTexts = OutItemModel::readTexts(lines.keys());
    }
    // Asks only for the orders that were loaded. An order without extra costs has no need of an
    // entry: the lookups fall back on a default value.
    void readCosts() { costs = ExtCostModel::getByOrders(orders.keys()); }
    // The order's own values of the confirmation form and the delivery note: customer, code, item rows,
    // costs, note, clerk, money.
    void orderValues(HtmlFill::Values& v, const OrderModel& order, const QList<int>& lineIds, const QString& user) const
    {
        customerValues(v, order.customer, customer(order.customer));
        v[QStringLiteral("$order-code")] = esc(order.code);
        // The rows come as HTML and go in unescaped. The chosen line ids are handed on, so the
        // choice of lines is made while the rows are built and not here.
        v[QStringLiteral("$products")] = order.getItemRowsHtml(lineIds);
        v[QStringLiteral("$ext-reason")] = costReasons(order.id);
        v[QStringLiteral("$ext-cost")] = money(costs.value(order.id).money);
        // The callers pass the user's name already escaped; escaping it again would print the
        // entities as text.
        v[QStringLiteral("$username")] = user;
        v[QStringLiteral("$order-note")] = esc(order.note);
        v[QStringLiteral("$total-money-sum")] = money(order.money_sum);
        v[QStringLiteral("$total-money-get")] = money(order.money_get);
        // What is still owed is the sum less the discount and less what was received: 1000 with 50
        // cut and 300 received leaves 650.
        v[QStringLiteral("$total-money-want")] = money(order.money_sum - order.money_cut - order.money_get);
        v[QStringLiteral("$total-money-cut")] = money(order.money_cut);
    }
    QString costReasons(int orderId) const
    {
        // Each reason is escaped by itself and the space entity added afterwards, as escaping the
        // joined text would spoil the entity. The last reason is followed by one too.
        QString out;
        for (const QString& reason : costs.value(orderId).reasons)
            out += esc(reason) + QStringLiteral("&nbsp;");
        return out;
    }
    // The picture table of an order's lines, the pictures of all orders' lines read once.
    QString picTable(int orderId)
    {
        // A column count below 1 turns the picture table off, and then no pictures are read
        // either.
        if (g_order_confirm_pic_column < 1)
            return QString();
        // The flag tells that the read has been done, even if it found nothing. Testing the hash
        // for being empty would repeat the read for each order when no line has a picture.
        if (!picturesRead) {
            picturesRead = true;
            QList<int> all;
            for (const auto& order : orderList)
                for (const OrderItemRow& line : order->items)
                    all << line.id;
            OrderItemService* service = OrderItemService::instance();
            // Without a service or without lines the hash stays empty, and the table is built from
            // the ids alone.
            if (service && !all.isEmpty())
                pictures = service->picHtml(all);
        }
        // The ids follow the order's own lines, while the pictures cover the whole batch. An order
        // that was not loaded gives an empty list.
        QList<int> ids;
        if (const OrderModel* o = order(orderId))
            for (const OrderItemRow& line : o->items)
                ids << line.id;
        return OrderModel::picTableHtml(ids, pictures);
    }

    // The ids as handed over; some may have no order row, so orders can hold fewer.
    QList<int> orderIds;
    // Owns the orders that the hash below points to.
    std::vector<std::unique_ptr<OrderModel>> orderList;
    QHash<int, const OrderModel*> orders;
    QHash<QString, std::shared_ptr<CustomerModel>> customers;
    // Owns the lines that lines and linesOfOrder point to.
    OrderItemModel::List lineList;
    QHash<int, OrderItemModel*> lines;
    // Lines by order id, in the sequence they were read.
    QHash<int, QList<OrderItemModel*>> linesOfOrder;
    // Printed row texts by line id.
    QHash<int, QList<OutItemText>> rowTexts;
    // Extra costs by order id, empty until readCosts has run.
    QHash<int, ExtCostModel::OrderCosts> costs;
    // Picture HTML by line id, filled at the first picTable that needs it.
    QHash<int, QString> pictures;
    bool picturesRead = false;
};

// The reader is a static inside the function, made at first use, so it exists even when
// setSaleReader is called while other globals are still being set up. It starts empty, and
// fillSaleForm tests for that.
PrintForms::SaleReader& saleReader()
{
    static PrintForms::SaleReader reader;
    return reader;
}
}

// Replaces the one reader the whole program uses. It has to be set before fillSaleForm runs, which
// otherwise fills its pages from a default SaleSheet.
void PrintForms::setSaleReader(const SaleReader& reader)
{
    saleReader() = reader;
}

// Picks the page by form type and, for the work form and the delivery note, by the system
// settings. The page has to go with the fill method run on it, since each method fills its own set
// of placeholders. A type without a case of its own gets default.html.
QString PrintForms::templateFileName(int type)
{
    switch (type) {
    case PlannerForm:
        return QStringLiteral("planner_form.html");
    case DeliveryForm:
        return QStringLiteral("delivery_form.html");
    case WorkTag:
        return QStringLiteral("work_tag.html");
    case WorkForm:
        // The add-up setting is asked first, so it wins when the horizontal one is on as well.
        if (SystemParam::isWorkFormAddup())
            return QStringLiteral("work_form_addup.html");
        return SystemParam::isWorkFormHor() ? QStringLiteral("work_form_hor.html") : QStringLiteral("work_form.html");
    case OrderConfirmForm:
        return QStringLiteral("order_confirm_form.html");
    case MoneyCheckForm:
        return QStringLiteral("money_check_form.html");
    case DeliverGoods:
        return SystemParam::isWorkFormAddup() ? QStringLiteral("deliver_goods_addup.html")
                                              : QStringLiteral("deliver_goods.html");
    case ProductTag:
        return QStringLiteral("product_tag.html");
    case Glass:
        return QStringLiteral("glass.html");
    case Sale:
        return QStringLiteral("sale.html");
    default:
        return QStringLiteral("default.html");
    }
}

QString PrintForms::designDir()
{
    return programDir() + QStringLiteral("/design");
}

bool PrintForms::readDesign(const QString& name, QString& text)
{
    QFile file(designDir() + QLatin1Char('/') + name);
    // On failure text keeps what it held, so a caller must go by the result. An empty file counts
    // as read and gives an empty page.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    // A byte-order mark written by an editor is no part of the page.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return true;
}

// Reads a unit page and on failure adds a message with the file's name to m_errors. The name is
// joined on directly, which is why the failure texts end in a blank. The fill methods return at
// once on false, before any order is read.
bool PrintForms::readUnit(const QString& name, const char* failure, QString& text)
{
    if (readDesign(name, text))
        return true;
    m_errors << trForms(failure) + name;
    return false;
}

// Prints one label a piece. The unit page is filled once for each cutting row and that text
// repeated by the row's count; the labels of all orders then go in at $tag-units as one run.
void PrintForms::fillWorkTags(QString& html)
{
    QString unit;
    if (!readUnit(QStringLiteral("work_tag_unit.html"), "Load tag unit file failed. ", unit))
        return;
    // Three labels stand side by side, so a setting of 8 rows makes 24 labels a sheet.
    const int perPage = 3 * LocalSetting::getWorkTagBreakRow();
    OrderBatch batch(orderIds, OrderModel::Lines::Skip);
    batch.readLinesAndRowTexts();
    QString head, tail;
    // When the page can be split at the placeholder, the labels are appended straight to its front
    // part and the rest is added at the end, so the long text is not put through another fill.
    // Otherwise the labels are gathered alone and fill places them.
    const bool inPlace = HtmlFill::splitAt(html, QStringLiteral("$tag-units"), &head, &tail);
    QString tags = inPlace ? head : QString();
    // Counted across rows, lines and orders, so the next order goes on filling a sheet the last
    // one began.
    int onPage = 0;
    for (int orderId : orderIds) {
        // The pieces of an order whose row is gone still get their tags, without order code and customer.
        const OrderModel* order = batch.order(orderId);
        // The name is cut to 13 characters before it is escaped; cutting afterwards could split an
        // entity in the middle.
        const QString customerName = order ? esc(order->customer.left(13)) : QString();
        const QString orderCode = order ? esc(order->code) : QString();
        // For an order without lines value() gives an empty list, and the loop does nothing.
        for (OrderItemModel* item : batch.linesOfOrder.value(orderId)) {
            if (!keeps(item->id))
                continue;
            const QString productSize = esc(item->getProductSize());
            for (const OutItemText& row : batch.rowTexts.value(item->id)) {
                // With the border setting off, rows without an area get no label.
                if (!g_output_border_tag_on && row.area <= 0)
                    continue;
                const QString label = HtmlFill::fill(unit,
                    { { QStringLiteral("$customer-name"), customerName }, { QStringLiteral("$order-code"), orderCode },
                        { QStringLiteral("$product-code"), esc(item->code) },
                        { QStringLiteral("$product-sizedesc"), productSize },
                        { QStringLiteral("$out-item-name"), esc(row.name) },
                        { QStringLiteral("$out-item-size"), esc(row.sizeText()) },
                        { QStringLiteral("$out-item-count"), QString::number(row.count) },
                        { QStringLiteral("$out-item-note"), esc(row.note) } });
                // A row with count 5 gives five labels, and one with count 0 still gives one.
                for (int copy = 0; copy < qMax(1, row.count); ++copy) {
                    // A break only before a label that starts a new sheet: one after the last full sheet
                    // would feed a blank one.
                    if (onPage == perPage) {
                        // With 24 labels a sheet the break comes before the 25th: 24 labels give
                        // no break and 48 give one. The count starts again with the label about to
                        // be added.
                        tags += HtmlFill::tagPageBreak();
                        onPage = 0;
                    }
                    // Each copy names its line, since the copies of one row may fall on different
                    // sheets.
                    tags += ofLine(item->id, label);
                    ++onPage;
                }
            }
        }
    }
    if (inPlace)
        html = std::move(tags += tail);
    else
        html = HtmlFill::fill(html, { { QStringLiteral("$tag-units"), tags } });
}

// Builds the page from the inside out: the top goes into each line's block, the blocks of an order
// into the order unit, and the units into the page at $work-form-list. An order whose row is gone
// is left out here, although its lines were read.
void PrintForms::fillWorkForm(QString& html)
{
    const bool pageBreak = SystemParam::isWorkFormPageBreak();
    const bool showAddress = SystemParam::isWorkFormShowAddress();
    const bool autoGroup = SystemParam::isWorkFormAutoGroup();
    const bool simple = SystemParam::isWorkFormSimple();
    const bool markOn = SystemParam::isMarkOn();
    QString orderUnit, itemUnit, top;
    // The tests stop at the first page that cannot be read, so a single message is noted, and
    // nothing is filled unless all three pages are there.
    if (!readUnit(QStringLiteral("work_form_unit.html"), "Load tag unit file failed. ", orderUnit)
        || !readUnit(QStringLiteral("order_item_unit.html"), "Load tag unit file failed. ", itemUnit)
        || !readUnit(QStringLiteral("work_form_top.html"), "Load tag unit file failed. ", top))
        return;
    QString nameLabel, codeLabel;
    OrderItemModel::getItemLabels(nameLabel, codeLabel);
    const QString company = ManufacturerModel::getCurrentName();
    const QString user = esc(userName());
    OrderBatch batch(orderIds, OrderModel::Lines::Skip);
    batch.readLinesAndRowTexts();
    QString head, tail;
    const bool inPlace = HtmlFill::splitAt(html, QStringLiteral("$work-form-list"), &head, &tail);
    QString pages = inPlace ? head : QString();
    for (int orderId : orderIds) {
        const OrderModel* order = batch.order(orderId);
        if (!order)
            continue;
        const QList<OrderItemModel*> items = batch.linesOfOrder.value(orderId);
        const CustomerModel& customer = batch.customer(order->customer);
        QString address;
        // With the setting off the address stays empty but its placeholder is still filled. The
        // brackets are added only around a telephone that exists, so none print empty.
        if (showAddress) {
            address = esc(customer.address);
            if (!customer.telephone.isEmpty())
                address += QStringLiteral("(%1)").arg(esc(customer.telephone));
        }
        // These values serve both the line blocks and the order unit, so their placeholders work
        // in either page.
        HtmlFill::Values common { { QStringLiteral("$customer-name"), esc(order->customer) },
            { QStringLiteral("$customer-fax"), esc(customer.fax) },
            { QStringLiteral("$customer-tel"), esc(customer.telephone) },
            { QStringLiteral("$order-date"), dateText(order->order_date) },
            { QStringLiteral("$due-date"), dateText(order->due_date) }, { QStringLiteral("$cus-addr"), address } };
        QString itemsText;
        // Holds the name of the last line printed. Lines passed over by keeps do not change it, so
        // grouping compares neighbours on paper rather than in the order.
        QString previousName;
        bool first = true;
        for (int k = 0; k < items.size(); ++k) {
            OrderItemModel& item = *items.at(k);
            if (!keeps(item.id))
                continue;
            // A fresh copy for each line, so no value of the line before can show through.
            HtmlFill::Values values = common;
            values[QStringLiteral("$order-code")] = esc(order->code);
            // The total and the place count every line of the order, also those not printed: the
            // third line of five is "5(3)" even when it is printed alone.
            values[QStringLiteral("$pdt-count")] = QStringLiteral("%1(%2)").arg(items.size()).arg(k + 1);
            values[QStringLiteral("$manufacturer")] = esc(brandOr(company, customer, markOn));
            values[QStringLiteral("$pdt-name-label")] = esc(nameLabel);
            values[QStringLiteral("$pdt-code-label")] = esc(codeLabel);
            values[QStringLiteral("$product-name")] = esc(item.name);
            values[QStringLiteral("$product-color")] = esc(item.door()->getColor());
            values[QStringLiteral("$product-code")] = esc(item.code);
            values[QStringLiteral("$product-size")] = esc(item.getProductSize());
            values[QStringLiteral("$original-size")] = esc(item.spec);
            values[QStringLiteral("$product-desc")] = item.getDescriptionHtml();
            values[QStringLiteral("$product-pic")] = item.getPicHtml();
            const QList<OutItemText> rows = batch.rowTexts.value(item.id);
            // Both table layouts pass through cuttingRowsOf, so the rows name their line whichever
            // is chosen.
            values[QStringLiteral("$out-itmes")]
                = cuttingRowsOf(item.id, simple ? CuttingListHtml::twoColumnTable(rows) : CuttingListHtml::table(rows));
            const bool sameName = item.name == previousName;
            // Without page breaks only the first line printed has the header, as the rest follow
            // on the same sheet. With page breaks each line has one, except that grouping drops it
            // when the name repeats: lines named A, A, B give headers to the first and the third.
            const bool keepHeader = !(autoGroup && sameName) && (pageBreak || first);
            // A break stands before a line and never before the first one printed, so no order's
            // list opens with a blank sheet. Without grouping every later line starts a sheet;
            // with it only a new name does, so A, A, B breaks once, before B. In a group run, a
            // line after one with an empty name gets no break.
            const bool breakBefore = pageBreak && !first && (!autoGroup || (!sameName && !previousName.isEmpty()));
            // Set only after both choices above, which compare with the line before.
            previousName = item.name;
            // The top is filled by itself with the line's values and goes into the block as
            // finished text, so it does not depend on fill looking for placeholders inside a value
            // it has just put in.
            values[QStringLiteral("$work-form-top")] = keepHeader ? HtmlFill::fill(top, values) : QString();
            if (breakBefore)
                itemsText += HtmlFill::pageBreak();
            // A line without cutting rows is carried by its block.
            const QString block = HtmlFill::fill(itemUnit, values);
            // A line with cutting rows is already named by them, so its block gets a plain
            // element. Naming the block too would count the line on a page that shows only its
            // header.
            itemsText += rows.isEmpty() ? ofLine(item.id, block, true)
                                        : QStringLiteral("<div>") + block + QStringLiteral("</div>");
            // Reached only by printed lines, so when the order's first lines are passed over, the
            // first one kept still gets the header and no break.
            first = false;
        }
        HtmlFill::Values orderValues = common;
        orderValues[QStringLiteral("$print-date")] = today();
        // This and the other empty values below clear their placeholders, which would otherwise
        // show in print.
        orderValues[QStringLiteral("$usage")] = QString();
        orderValues[QStringLiteral("$order-note")] = esc(order->note);
        orderValues[QStringLiteral("$worker-name")] = QString();
        orderValues[QStringLiteral("$make-cost")] = QString();
        orderValues[QStringLiteral("$start-time")] = QString();
        orderValues[QStringLiteral("$end-time")] = QString();
        orderValues[QStringLiteral("$username")] = user;
        // Goes in unescaped, being the finished blocks with the breaks between them.
        orderValues[QStringLiteral("$order-item-list")] = itemsText;
        pages += HtmlFill::fill(orderUnit, orderValues);
    }
    if (inPlace)
        html = std::move(pages += tail);
    else
        html = HtmlFill::fill(html, { { QStringLiteral("$work-form-list"), pages } });
}

// One table for all orders, not a page for each. The rows come ready from OrderModel, which is
// given the orders, the chosen lines and the by-colour setting, so no line is passed over here.
void PrintForms::fillWorkFormHor(QString& html)
{
    html = HtmlFill::fill(html,
        { { QStringLiteral("$manufacture-name"), esc(ManufacturerModel::getCurrentName()) },
            { QStringLiteral("$current-date"), today() },
            { QStringLiteral("$pdt-rows"),
                OrderModel::getDoorRowsHtml(orderIds, orderItemIds, SystemParam::isWorkFormHorByColor()) } });
}

// Blanks whatever placeholders of one cell are still in the page. It has to run after the cell's
// own values are filled: a filled placeholder is gone and cannot match, while an unfilled one
// would be lost to the blank.
void PrintForms::clearAddupCell(QString& page, int cell)
{
    const QString n = QString::number(cell);
    const QString blank = QStringLiteral("&nbsp;");
    HtmlFill::Values v { { QStringLiteral("$code-") + n, QStringLiteral("------------") } };
    for (const char* field : { "pdt", "customer", "color", "size", "pic", "glass", "desc" })
        v[QStringLiteral("$%1-%2").arg(QLatin1String(field), n)] = blank;
    // Slots are named 1 to 9 and x1 to x9, more than the eleven rows of a cell use, the last of
    // which is x2.
    for (int slot = 1; slot <= 9; ++slot) {
        const QString s = QString::number(slot);
        v[QStringLiteral("$m-%1-%2").arg(n, s)] = blank;
        v[QStringLiteral("$v-%1-%2").arg(n, s)] = blank;
        v[QStringLiteral("$m-%1-x%2").arg(n, s)] = blank;
        v[QStringLiteral("$v-%1-x%2").arg(n, s)] = blank;
    }
    page = HtmlFill::fill(page, v);
}

// Lays the lines out in numbered cells, four a page and eleven cutting rows a cell. The page being
// filled is a copy of prepared; nextCell moves it to document once its cells are used up. The text
// handed in through html is not used: the result is built wholly from work_form_addup2.html and
// replaces it.
void PrintForms::fillWorkFormAddup(QString& html)
{
    constexpr int rowsPerCell = 11;
    constexpr int cellsPerPage = 4;
    QString unit;
    if (!readUnit(QStringLiteral("work_form_addup2.html"), "Load tpl failed. ", unit))
        return;
    // The values every page shares are filled once here, and each new page starts as a copy of
    // this text.
    const QString prepared = HtmlFill::fill(unit,
        { { QStringLiteral("$manufacturer"), esc(ManufacturerModel::getCurrentName()) },
            { QStringLiteral("$print-date"), today() } });
    // The lines handed over, else every line of the orders, read at once.
    OrderItemModel::List read;
    QHash<int, OrderItemModel*> byId;
    // Plain pointers into read, which owns the lines and so has to stand until the last cell is
    // filled.
    QList<OrderItemModel*> products;
    if (!orderItemIds.isEmpty()) {
        read = OrderItemModel::loadByIds(orderItemIds);
        for (const auto& line : read)
            byId.insert(line->id, line.get());
        // Walking the ids handed over keeps their sequence in print, whatever sequence the read
        // returned. An id without a line is passed over.
        for (int id : orderItemIds)
            if (OrderItemModel* line = byId.value(id))
                products << line;
    } else {
        read = OrderItemModel::loadByOrders(orderIds);
        QHash<int, QList<OrderItemModel*>> ofOrder;
        for (const auto& line : read)
            ofOrder[line->order_id] << line.get();
        // The lines follow the sequence of orderIds, and an order without lines adds nothing.
        for (int orderId : orderIds)
            products += ofOrder.value(orderId);
    }

    QString document;
    QString page = prepared;
    int cell = 1;
    // Moves on by one cell, and past the fourth closes the page with a break and starts a new one.
    // It is called only when another cell is about to be filled, so no break follows the last
    // page.
    auto nextCell = [&] {
        if (++cell > cellsPerPage) {
            document += page + HtmlFill::pageBreak();
            page = prepared;
            cell = 1;
        }
    };
    for (int p = 0; p < products.size(); ++p) {
        OrderItemModel& item = *products.at(p);
        // Glass rows are kept out of the numbered slots; the cell has its own place for glass
        // sizes.
        const QList<OutItemModel*> rows = item.getNonGlassOutItems();
        const QString n = QString::number(cell);
        // The cell's cutting rows name the line; a line without them is named by its head.
        auto head = [&](const QString& text) { return rows.isEmpty() ? ofLine(item.id, text) : text; };
        HtmlFill::Values v { { QStringLiteral("$pdt-") + n, head(esc(item.joinText())) },
            { QStringLiteral("$code-") + n, head(esc(item.order_code)) },
            { QStringLiteral("$customer-") + n, esc(item.customer) },
            { QStringLiteral("$color-") + n, esc(item.color) }, { QStringLiteral("$size-") + n, esc(item.spec) },
            { QStringLiteral("$pic-") + n, item.getPicHtml() },
            { QStringLiteral("$glass-") + n, item.getOutItemSizesHtml() },
            { QStringLiteral("$desc-") + n, esc(item.description) } };
        // A line takes as many cells as its rows need, eleven rows a cell, so no row is left out.
        for (int first = 0; first == 0 || first < rows.size(); first += rowsPerCell) {
            // Rows past the eleventh go on in the next cell, which gets no head: v is emptied, and
            // clearAddupCell then blanks the places. A line of 25 rows takes three cells with 11,
            // 11 and 3 rows. A line without rows still takes one, because the loop always runs for
            // first 0.
            if (first > 0) {
                nextCell();
                v.clear();
            }
            // Read again for each part, since nextCell may have moved on or gone back to 1; n
            // above names only the line's first cell.
            const QString c = QString::number(cell);
            for (int r = first; r < qMin(first + rowsPerCell, int(rows.size())); ++r) {
                const int slot = r - first + 1;
                // Rows ten and eleven are written as x1 and x2. That way no placeholder is the
                // beginning of another, as $m-1-1 would be of $m-1-10.
                const QString s = slot <= 9 ? QString::number(slot) : QStringLiteral("x%1").arg(slot - 9);
                v[QStringLiteral("$m-%1-%2").arg(c, s)] = ofLine(item.id, esc(rows.at(r)->name));
                v[QStringLiteral("$v-%1-%2").arg(c, s)] = ofLine(item.id, esc(rows.at(r)->getSizeText()));
            }
            page = HtmlFill::fill(page, v);
            // Blanks the slots the rows did not reach, and in a follow-on cell the head as well.
            clearAddupCell(page, cell);
        }
        if (p + 1 < products.size())
            nextCell();
        else
            ++cell;
    }
    // The cells after the last line still hold their placeholders. Cells already filled have none
    // left, so going over all four changes nothing in them. With no lines at all this gives one
    // page of blank cells.
    for (int c = 1; c <= cellsPerPage; ++c)
        clearAddupCell(page, c);
    html = document + page;
}

// Repeats the whole page once for each order found, with that order's values. What is the same on
// each copy, such as captions, company, bank cards and note, is read once before the loop.
void PrintForms::fillOrderConfirmForm(QString& html)
{
    HtmlFill::Values labels;
    labelValues(labels);
    const bool markOn = SystemParam::isMarkOn();
    const QString note = SystemParam::getOrderConfirmNote();
    const QString companyName = ManufacturerModel::getCurrentName();
    const ManufacturerModel company(companyName);
    const QString bankCards = BankCardModel::getHtmlTable();
    const QString user = esc(userName());
    // The orders are read with their lines, which the picture table needs.
    OrderBatch batch(orderIds);
    batch.readCosts();
    // The copies are gathered apart because html stays the pattern until the loop ends. If none of
    // the ids has an order, the page ends up empty.
    QString result;
    for (int i = 0; i < orderIds.size(); ++i) {
        const OrderModel* order = batch.order(orderIds.at(i));
        if (!order)
            continue;
        const CustomerModel& customer = batch.customer(order->customer);
        // Starting from a copy of the captions keeps the last order's values out of this page.
        HtmlFill::Values v = labels;
        batch.orderValues(v, *order, orderItemIds, user);
        const QString shown = brandOr(companyName, customer, markOn);
        companyValues(v, shown, company);
        v[QStringLiteral("$manufacturer")] = esc(shown);
        v[QStringLiteral("$print-date")] = today();
        v[QStringLiteral("$pdt-pic")] = batch.picTable(order->id);
        v[QStringLiteral("$bankcards")] = bankCards;
        // Empty for the last id, so no blank sheet follows: three orders give a break after the
        // first and the second.
        v[QStringLiteral("$page-break")] = i + 1 < orderIds.size() ? HtmlFill::pageBreak() : QString();
        // The note is markup by design and may place the pictures, the cards and the break itself.
        v[QStringLiteral("$order-ext-note")] = HtmlFill::fill(note,
            { { QStringLiteral("$total-money-cut"), v.value(QStringLiteral("$total-money-cut")) },
                { QStringLiteral("$pdt-pic"), v.value(QStringLiteral("$pdt-pic")) },
                { QStringLiteral("$bankcards"), v.value(QStringLiteral("$bankcards")) },
                { QStringLiteral("$page-break"), v.value(QStringLiteral("$page-break")) } });
        result += HtmlFill::fill(html, v);
    }
    html = result;
}

// Repeats the page for each order found, as the confirmation does, with the same order values and
// pictures. It sets no print date, bank cards or page break.
void PrintForms::fillDeliverGoods(QString& html)
{
    const bool markOn = SystemParam::isMarkOn();
    const QString note = SystemParam::getOrderConfirmNote();
    const QString companyName = ManufacturerModel::getCurrentName();
    const ManufacturerModel company(companyName);
    const QString user = esc(userName());
    HtmlFill::Values labels;
    labelValues(labels);
    OrderBatch batch(orderIds);
    batch.readCosts();
    QString result;
    for (int orderId : orderIds) {
        const OrderModel* order = batch.order(orderId);
        if (!order)
            continue;
        const CustomerModel& customer = batch.customer(order->customer);
        HtmlFill::Values v = labels;
        batch.orderValues(v, *order, orderItemIds, user);
        companyValues(v, brandOr(companyName, customer, markOn), company);
        v[QStringLiteral("$manufacturer")] = esc(markOn ? customer.category : companyName);
        // The stored note goes in as markup, without escaping and without a fill of its own.
        v[QStringLiteral("$order-ext-note")] = note;
        v[QStringLiteral("$pdt-pic")] = batch.picTable(order->id);
        result += HtmlFill::fill(html, v);
    }
    html = result;
}

// Makes one delivery note for several orders. The customer, the extra costs and the order note are
// those of the first order; the item tables are joined and the money is summed over all the orders
// found.
void PrintForms::fillDeliverGoodsAddup(QString& html)
{
    // The first order is needed below, and first() may not be called on an empty list. The page is
    // left as it came.
    if (orderIds.isEmpty())
        return;
    OrderBatch batch(orderIds);
    batch.readCosts();
    // Takes the place of a first order that is gone, so the head can be filled without further
    // tests. It is declared before firstOrder, which may refer to it until the end.
    const OrderModel none(-1);
    const OrderModel* found = batch.order(orderIds.first());
    const OrderModel& firstOrder = found ? *found : none;
    const CustomerModel& customer = batch.customer(firstOrder.customer);
    const QString companyName = ManufacturerModel::getCurrentName();
    const ManufacturerModel company(companyName);
    HtmlFill::Values v;
    customerValues(v, firstOrder.customer, customer);
    companyValues(v, companyName, company);
    v[QStringLiteral("$manufacturer")] = esc(companyName);
    v[QStringLiteral("$print-date")] = today();
    v[QStringLiteral("$ext-reason")] = batch.costReasons(firstOrder.id);
    v[QStringLiteral("$ext-cost")] = money(batch.costs.value(firstOrder.id).money);
    v[QStringLiteral("$username")] = esc(userName());
    v[QStringLiteral("$order-note")] = esc(firstOrder.note);
    v[QStringLiteral("$order-ext-note")] = SystemParam::getOrderConfirmNote();
    labelValues(v);
    QString products;
    double sum = 0, got = 0, cut = 0;
    for (int orderId : orderIds) {
        const OrderModel* order = batch.order(orderId);
        if (!order)
            continue;
        products += order->getItemTableHtml(orderItemIds);
        sum += order->money_sum;
        got += order->money_get;
        cut += order->money_cut;
    }
    v[QStringLiteral("$products")] = products;
    v[QStringLiteral("$total-money-sum")] = money(sum);
    v[QStringLiteral("$total-money-get")] = money(got);
    // Worked out from the totals: orders of 500 and 300 with 20 cut and 100 received in all leave
    // 680.
    v[QStringLiteral("$total-money-want")] = money(sum - cut - got);
    v[QStringLiteral("$total-money-cut")] = money(cut);
    html = HtmlFill::fill(html, v);
}

// The rows for all orders come ready as HTML from OrderModel, which is given the chosen lines too,
// so only the captions and names are escaped here.
void PrintForms::fillGlassForm(QString& html)
{
    QString nameLabel, codeLabel;
    OrderItemModel::getItemLabels(nameLabel, codeLabel);
    const QString rows = OrderModel::getOrderListHtml(orderIds, orderItemIds);
    html = HtmlFill::fill(html,
        { { QStringLiteral("$pdt-name-label"), esc(nameLabel) }, { QStringLiteral("$pdt-code-label"), esc(codeLabel) },
            { QStringLiteral("$print-date"), today() },
            { QStringLiteral("$manufacturer"), esc(ManufacturerModel::getCurrentName()) },
            { QStringLiteral("$user"), esc(userName()) }, { QStringLiteral("$glass"), rows } });
}

// Repeats the page once for each sale. The sales come one at a time through the reader set with
// setSaleReader, so this file needs to know only the SaleSheet they are handed over in.
void PrintForms::fillSaleForm(QString& html)
{
    const QString note = SystemParam::getOrderConfirmNote();
    QString result;
    const QString companyName = ManufacturerModel::getCurrentName();
    const ManufacturerModel company(companyName);
    for (int i = 0; i < saleIds.size(); ++i) {
        // Without a reader the page is still made, from the values of a default SaleSheet.
        const SaleSheet sale = saleReader() ? saleReader()(saleIds.at(i)) : SaleSheet();
        const CustomerModel customer(sale.customer);
        HtmlFill::Values v;
        customerValues(v, sale.customer, customer);
        v[QStringLiteral("$order-code")] = esc(sale.code);
        // Already HTML, so it goes in unescaped, unlike the code and the note.
        v[QStringLiteral("$products")] = sale.itemRowsHtml;
        // Sales print the own company name; the brand switch is not asked here.
        companyValues(v, companyName, company);
        v[QStringLiteral("$manufacturer")] = esc(companyName);
        v[QStringLiteral("$print-date")] = today();
        v[QStringLiteral("$username")] = esc(userName());
        v[QStringLiteral("$order-note")] = esc(sale.note);
        v[QStringLiteral("$total-money-sum")] = money(sale.money_sum);
        v[QStringLiteral("$total-money-get")] = money(sale.money_get);
        v[QStringLiteral("$total-money-want")] = money(sale.money_sum - sale.money_cut - sale.money_get);
        v[QStringLiteral("$total-money-cut")] = money(sale.money_cut);
        // As on the confirmation, every sale but the last is followed by a break.
        v[QStringLiteral("$page-break")] = i + 1 < saleIds.size() ? HtmlFill::pageBreak() : QString();
        // The note is markup by design and may place the discount and the break itself.
        v[QStringLiteral("$order-ext-note")] = HtmlFill::fill(note,
            { { QStringLiteral("$total-money-cut"), v.value(QStringLiteral("$total-money-cut")) },
                { QStringLiteral("$page-break"), v.value(QStringLiteral("$page-break")) } });
        result += HtmlFill::fill(html, v);
    }
    html = result;
}

// The steps of all orders come as one ready table. The date is filled under two placeholder names,
// so a page may use either.
void PrintForms::fillPlannerForm(QString& html)
{
    html = HtmlFill::fill(html,
        { { QStringLiteral("$current-date"), today() },
            { QStringLiteral("$step-rows"), StepItemModel::getStepTableHtml(orderIds) },
            { QStringLiteral("$manufacturer"), esc(ManufacturerModel::getCurrentName()) },
            { QStringLiteral("$print-date"), today() } });
}

// Makes a table with one row for each id, in the sequence of orderIds. Orders and packages are
// read into hashes first, because the database returns them in a sequence of its own.
void PrintForms::fillDeliveryForm(QString& html)
{
    QHash<int, QStringList> orders;
    // The left join keeps an order whose customer has no record, with empty contact columns. If
    // several records share the name, the order comes back once for each, and insert keeps the
    // last.
    forEachRow(QStringLiteral("SELECT o.`id`, o.`code`, o.`customer`, c.`address`, c.`linkman`, c.`telephone`, "
                              "o.`note` FROM `order` o LEFT JOIN `customer` c ON c.`name` = o.`customer` "
                              "WHERE o.`id` IN (%1)"),
        orderIds, [&](const QSqlQuery& q) {
            orders.insert(q.value(0).toInt(),
                { q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                    q.value(5).toString(), q.value(6).toString() });
        });
    const QHash<int, QString> packages = DeliveryModel::firstFieldByOrders(orderIds, QStringLiteral("package"));
    QString rows;
    for (int orderId : orderIds) {
        // The six empty texts stand for an order that was not found, so at(0) to at(5) stay in
        // range and its row prints blank.
        const QStringList o = orders.value(orderId, QStringList(6));
        // All seven texts go to one arg() call, which fills them in one pass; a "%2" inside an
        // address or note is therefore not taken for a place. The package is the sixth column and
        // the note the seventh.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
                    .arg(esc(o.at(0)), esc(o.at(1)), esc(o.at(2)), esc(o.at(3)), HtmlFill::phoneLines(o.at(4)),
                        esc(packages.value(orderId)), esc(o.at(5)));
    }
    html = HtmlFill::fill(html,
        { { QStringLiteral("$manufacture-name"), esc(ManufacturerModel::getCurrentName()) },
            { QStringLiteral("$current-date"), today() }, { QStringLiteral("$bill-rows"), rows } });
}

// Prints one label for each line kept, from a few columns read directly instead of full order and
// line models. Orders, carriers and lines are filed by order id, and the labels follow the
// sequence of orderIds.
void PrintForms::fillProductTags(QString& html)
{
    QString unit;
    if (!readUnit(QStringLiteral("product_tag_unit.html"), "Load tag unit file failed. ", unit))
        return;
    // Two labels stand side by side, so a setting of 5 rows makes 10 a sheet.
    const int perPage = 2 * LocalSetting::getPdtTagBreakRow();
    QString nameLabel, codeLabel;
    OrderItemModel::getItemLabels(nameLabel, codeLabel);
    struct Order {
        QString code, customer, customerCarrier;
    };
    QHash<int, Order> orders;
    forEachRow(QStringLiteral("SELECT o.`id`, o.`code`, o.`customer`, c.`delivery` FROM `order` o "
                              "LEFT JOIN `customer` c ON c.`name` = o.`customer` WHERE o.`id` IN (%1)"),
        orderIds, [&](const QSqlQuery& q) {
            orders.insert(q.value(0).toInt(), { q.value(1).toString(), q.value(2).toString(), q.value(3).toString() });
        });
    // An order with a delivery record names its carrier there, even an empty one; else the customer's.
    const QHash<int, QString> carriers
        = DeliveryModel::firstFieldByOrders(orderIds, QStringLiteral("delivery_company"));
    struct Item {
        int id;
        QString name, code, spec;
    };
    QHash<int, QList<Item>> items;
    // Rows are appended as they come, so the sort by id here sets the sequence of an order's
    // labels.
    forEachRow(QStringLiteral("SELECT `order_id`, `id`, `name`, `code`, `spec` FROM `order_item` "
                              "WHERE `order_id` IN (%1) ORDER BY `id`"),
        orderIds, [&](const QSqlQuery& q) {
            items[q.value(0).toInt()] << Item { q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toString() };
        });
    QString tags;
    // Runs on over the orders, so a new order does not start a new sheet.
    int onPage = 0;
    for (int orderId : orderIds) {
        const auto order = orders.constFind(orderId);
        // The lines of an order that is gone get no label here, unlike in fillWorkTags.
        if (order == orders.constEnd())
            continue;
        const QString carrier = carriers.contains(orderId) ? carriers.value(orderId) : order->customerCarrier;
        for (const Item& item : items.value(orderId)) {
            if (!keeps(item.id))
                continue;
            // One label a product, whatever its quantity; a break only before a label that starts a new
            // sheet.
            if (onPage == perPage) {
                tags += HtmlFill::tagPageBreak();
                onPage = 0;
            }
            tags += ofLine(item.id,
                HtmlFill::fill(unit,
                    { { QStringLiteral("$order-code"), esc(order->code) },
                        { QStringLiteral("$customer-name"), esc(order->customer) },
                        { QStringLiteral("$pdt-name-label"), esc(nameLabel) },
                        { QStringLiteral("$pdt-code-label"), esc(codeLabel) },
                        { QStringLiteral("$pdt-name-value"), esc(item.name) },
                        { QStringLiteral("$pdt-code-value"), esc(item.code) },
                        { QStringLiteral("$pdt-size"), esc(item.spec) },
                        { QStringLiteral("$delivery-com"), esc(carrier) } }));
            ++onPage;
        }
    }
    html = HtmlFill::fill(html, { { QStringLiteral("$tag-units"), tags } });
}

// Makes one table row for each order, its lines stacked within the cells, and a row of totals.
// Orders, lines and payments are read separately into hashes by order id and joined only in the
// last loop, so an order with three lines and two payments is not multiplied by a join.
void PrintForms::fillMoneyCheckForm(QString& html)
{
    const QString br = QStringLiteral("<br />");
    struct Order {
        QString code, customer, note, address, telephone, salesman;
        double sum = 0, cut = 0, get = 0;
    };
    QHash<int, Order> orders;
    forEachRow(QStringLiteral("SELECT o.`id`, o.`code`, o.`customer`, o.`note`, c.`address`, c.`telephone`, "
                              "c.`salesman`, o.`money_sum`, o.`money_cut`, o.`money_get` FROM `order` o "
                              "LEFT JOIN `customer` c ON c.`name` = o.`customer` WHERE o.`id` IN (%1)"),
        orderIds, [&](const QSqlQuery& q) {
            // The braces fill Order by the sequence of its fields, six texts and then sum, cut and
            // get. A change to the fields or to the selected columns has to be made in both
            // places.
            orders.insert(q.value(0).toInt(),
                { q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                    q.value(5).toString(), q.value(6).toString(), q.value(7).toDouble(), q.value(8).toDouble(),
                    q.value(9).toDouble() });
        });
    // Each item adds a line to every item column, an empty value too, so an item's lines stand level.
    struct Items {
        QString names, codes, specs, sizes, quantities, prices, reasons;
        double quantity = 0;
    };
    QHash<int, Items> items;
    // The size is fetched by a subquery for the first door only. A plain join would return a line
    // once for each of its doors and add its quantity each time.
    forEachRow(QStringLiteral("SELECT i.`order_id`, i.`name`, i.`code`, i.`spec`, (SELECT d.`product_size` FROM "
                              "`door` d WHERE d.`order_item_id` = i.`id` ORDER BY d.`id` LIMIT 1), i.`quantity`, "
                              "i.`price`, i.`back_reason`, i.`id` FROM `order_item` i WHERE i.`order_id` IN (%1) "
                              "ORDER BY i.`id`"),
        orderIds, [&](const QSqlQuery& q) {
            // The entry is made at an order's first line and added to by the later ones.
            Items& it = items[q.value(0).toInt()];
            // An order's lines share its row, one line of text each: every text names its line, so that a print
            // of some pages tells the lines on them.
            const int line = q.value(8).toInt();
            it.names += ofLine(line, esc(q.value(1).toString())) + br;
            it.codes += ofLine(line, esc(q.value(2).toString())) + br;
            it.specs += ofLine(line, esc(q.value(3).toString())) + br;
            it.sizes += ofLine(line, esc(q.value(4).toString())) + br;
            it.quantities += ofLine(line, HtmlFill::plain(q.value(5).toDouble())) + br;
            it.prices += ofLine(line, money(q.value(6).toDouble())) + br;
            it.reasons += ofLine(line, esc(q.value(7).toString())) + br;
            // The number is summed beside the printed text, since the totals row cannot be worked
            // out from the stacked cell.
            it.quantity += q.value(5).toDouble();
        });
    // Of several payments to one payee the last entered gives the amount; the deposit is the order's own.
    struct Payments {
        QMap<QString, double> byPayee;
        double deposit = 0;
    };
    QHash<int, Payments> payments;
    const QHash<int, QMap<QString, double>> payees = PayModel::payListByOrders(orderIds);
    for (auto it = payees.constBegin(); it != payees.constEnd(); ++it)
        payments[it.key()].byPayee = it.value();
    // The orders are loaded as models here only for getPaidMoney, and without their lines, which
    // were read above.
    for (const auto& order : OrderModel::loadMany(orderIds, OrderModel::Lines::Skip)) {
        if (order->id >= 0)
            payments[order->id].deposit = order->getPaidMoney();
    }

    QString rows;
    double quantity = 0, sum = 0, cut = 0, deposit = 0, received = 0, balance = 0;
    auto cell
        = [](const QString& content) -> QString { return QStringLiteral("<td>") + content + QStringLiteral("</td>"); };
    for (int orderId : orderIds) {
        // The lookups give default values for an id without an entry, so it still gets a row, with
        // empty texts and sums of 0 that leave the totals unchanged.
        const Order order = orders.value(orderId);
        const Items it = items.value(orderId);
        const Payments pay = payments.value(orderId);
        // The same reckoning as on the other forms: 1200 with 200 received and 100 cut leaves 900.
        const double left = order.sum - order.get - order.cut;
        QString paid;
        // The map is walked by payee name, so the payments stand in the same sequence on each
        // print.
        for (auto p = pay.byPayee.constBegin(); p != pay.byPayee.constEnd(); ++p)
            paid += QStringLiteral("%1(%2)").arg(esc(p.key()), money(p.value())) + br;
        quantity += it.quantity;
        sum += order.sum;
        cut += order.cut;
        deposit += pay.deposit;
        received += order.get;
        balance += left;
        // Nineteen cells, whose sequence has to match the headings of the page and the totals row
        // below. The stacked columns are HTML built above and go in without escaping.
        rows += QStringLiteral("<tr>") + cell(esc(order.code)) + cell(esc(order.customer)) + cell(esc(order.address))
            + cell(HtmlFill::phoneLines(order.telephone)) + cell(it.names) + cell(it.codes) + cell(it.specs)
            + cell(it.sizes) + cell(it.quantities) + cell(it.prices) + cell(money(order.sum)) + cell(money(order.cut))
            + cell(money(pay.deposit)) + cell(money(order.get)) + cell(paid.isEmpty() ? QStringLiteral("&nbsp;") : paid)
            + cell(money(left)) + cell(esc(order.salesman)) + cell(esc(order.note)) + cell(it.reasons)
            + QStringLiteral("</tr>");
    }
    const QString blank = QStringLiteral("<td>&nbsp;</td>");
    // The caption spans the first five columns and empty cells stand under those without a total,
    // so the row comes to nineteen columns like the others: 5 + 3 + 1 + 1 + 4 + 1 + 1 + 3. A new
    // column above needs its cell here too.
    rows += QStringLiteral("<tr><td colspan='5'>") + esc(trForms("合计")) + QStringLiteral("</td>") + blank + blank
        + blank + cell(money(quantity)) + QStringLiteral("<td></td>") + cell(money(sum)) + cell(money(cut))
        + cell(money(deposit)) + cell(money(received)) + blank + cell(money(balance))
        + QStringLiteral("<td></td><td>&nbsp; </td><td>&nbsp; </td></tr>");
    QString nameLabel, codeLabel, quantityLabel;
    OrderItemModel::getItemLabels(nameLabel, codeLabel, &quantityLabel);
    html = HtmlFill::fill(html,
        { { QStringLiteral("$money-check-rows"), rows }, { QStringLiteral("$pdt-qtt-label"), esc(quantityLabel) },
            { QStringLiteral("$manufacturer"), esc(ManufacturerModel::getNames()) } });
}
