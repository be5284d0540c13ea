/*
 * Reads and writes the table bank_card in two ways. Built with a parent, the object is a Qt table
 * model with captions for a view; built with an id, it is one record whose public fields are
 * filled by load() and written by save(). The member id ties load(), save() and remove() to the
 * same row. The HTML list needs no object and runs a query of its own.
 */
#include "bankcardmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>
#include <QSqlQuery>

BankCardModel::BankCardModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // The table must be set first, since fieldIndex() looks the names up in its columns. No rows
    // are read here: whoever uses the model calls select().
    setTable(QStringLiteral("bank_card"));
    setHeaderData(fieldIndex(QStringLiteral("bank_name")), Qt::Horizontal, tr("开户行"));
    setHeaderData(fieldIndex(QStringLiteral("card_num")), Qt::Horizontal, tr("卡号"));
    setHeaderData(fieldIndex(QStringLiteral("card_user")), Qt::Horizontal, tr("持卡人"));
    setHeaderData(fieldIndex(QStringLiteral("manufacturer")), Qt::Horizontal, tr("所属公司"));
}

BankCardModel::BankCardModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // A negative id gives a blank record. This constructor sets no table, so the object serves as
    // a record and not as a list.
    if (id >= 0)
        load(id);
}

BankCardModel::~BankCardModel() = default;

void BankCardModel::load(int id)
{
    // The id is taken over before the query, and the fields change only when a row came. They are
    // read by position, so the order of the SELECT and the indexes below must agree.
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `bank_name`, `card_num`, `card_user`, `manufacturer` FROM "
                                           "`bank_card` WHERE `id`=%1 ")
                                .arg(id),
            {}, &row))
        return;
    bank_name = row.at(0).toString();
    card_num = row.at(1).toString();
    card_user = row.at(2).toString();
    manufacturer = row.at(3).toString();
}

bool BankCardModel::save()
{
    // One list of values serves both statements, so the columns of the INSERT and of the UPDATE
    // must stand in the same order as the list. Any outcome other than Done returns false.
    return RecordSql::write(QStringLiteral("bank_card"),
               QStringLiteral("INSERT INTO  `bank_card` (`bank_name`, `card_num`, `card_user`, `manufacturer`)  "
                              "VALUES ( ? , ? , ? , ? ) "),
               QStringLiteral("UPDATE  `bank_card` SET `bank_name` =?, `card_num` =?, `card_user` =?, "
                              "`manufacturer` =?  WHERE `id`=%1 "),
               &id, { bank_name, card_num, card_user, manufacturer })
        == RecordSql::Done;
}

bool BankCardModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `bank_card`  WHERE `id`=%1").arg(id));
}

bool BankCardModel::remove()
{
    return remove(id);
}

QString BankCardModel::getHtmlTable()
{
    QString html = QStringLiteral("<table>");
    QSqlQuery q;
    // The three values go into one arg() call, which replaces all markers in a single pass: a card
    // value holding "%2" stays text. When the query fails, a warning is logged and the result is
    // an empty table.
    if (q.exec(QStringLiteral("SELECT bank_name,card_num,card_user FROM bank_card "))) {
        // Card values are typed by users: they must not become markup of the printed form.
        while (q.next())
            html += QStringLiteral("<tr><td>%1:</td><td>%2</td><td>%3</td></tr>")
                        .arg(q.value(0).toString().toHtmlEscaped(), q.value(1).toString().toHtmlEscaped(),
                            q.value(2).toString().toHtmlEscaped());
    } else {
        qWarning("bank card list failed");
    }
    return html + QStringLiteral("</table>");
}
