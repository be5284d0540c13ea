#include "customerimporter.h"

#include "customermodel.h"
#include "excelhelper.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTableView>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("CustomerImporter", text);
}
}

CustomerImporter::Result CustomerImporter::importFile(const QString& fileName)
{
    Result result;
    // The rows land in a staging table with the customer list's columns (id hidden), so
    // that nothing reaches the database before the whole file has been read.
    QStandardItemModel staging(0, 18);
    QTableView view;
    view.setModel(&staging);
    view.hideColumn(0);
    ExcelHelper helper;
    if (!helper.importView(&view, fileName, true))
        return result;

    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        qWarning("customer import: no transaction");
        return result;
    }
    for (int row = 0; row < staging.rowCount(); ++row) {
        // the spreadsheet writer puts one blank into an empty cell
        auto text = [&](int column) {
            const QString t = staging.index(row, column).data().toString();
            return t == QLatin1String(" ") ? QString() : t;
        };
        CustomerModel c(-1);
        c.name = text(1);
        if (c.name.trimmed().isEmpty()) {
            ++result.emptyNames;
            continue;
        }
        c.code = text(2);
        c.telephone = text(3);
        c.fax = text(4);
        c.address = text(5);
        c.salesman = text(6);
        c.region = text(7);
        c.category = text(8);
        c.shop = text(9);
        c.delivery = text(10);
        c.linkman = text(11);
        c.phone = text(12);
        c.email = text(13);
        c.qq = text(14);
        c.website = text(15);
        c.discount = text(16).toDouble();
        c.note = text(17);
        if (c.save()) {
            ++result.stored;
        } else if (c.saveError() == Record::Duplicate) {
            result.duplicates << c.name;
        } else {
            db.rollback();
            result.stored = 0;
            return result;
        }
    }
    if (!db.commit()) {
        db.rollback();
        result.stored = 0;
        return result;
    }
    result.ok = true;
    return result;
}

QString CustomerImporter::report(const Result& result)
{
    if (!result.ok)
        return tr("导入客户数据失败");
    QString text = tr("导入客户数据成功,共导入%1个客户").arg(result.stored);
    if (!result.duplicates.isEmpty())
        text += QLatin1Char('\n') + tr("以下名称已经存在,未导入:%1").arg(result.duplicates.join(QStringLiteral("、")));
    if (result.emptyNames > 0)
        text += QLatin1Char('\n') + tr("%1行没有名称,未导入").arg(result.emptyNames);
    return text;
}
