#include "dbsqlrepairdlg.h"

#include "ordersummary.h"
#include "recordsql.h"
#include "xinfodlg.h"

#include <QSqlError>
#include <QSqlQuery>

DbSqlRepairDlg::DbSqlRepairDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbRepair, &QPushButton::clicked, this, &DbSqlRepairDlg::repair);
    connect(pbClose, &QPushButton::clicked, this, &QDialog::reject);
}

void DbSqlRepairDlg::repair()
{
    const QString statement = teCmd->document()->toPlainText();
    QSqlQuery query;
    // An empty box never reaches the server.
    // Through the door every change leaves by: a statement typed while a restore runs is refused, saying why.
    if (!statement.trimmed().isEmpty() && RecordSql::run(query, statement)) {
        // A statement that changed rows may have changed lines or cutting-list rows behind the saves that
        // keep the per-order summary: it is computed again from the rows.
        if (!query.isSelect() && query.numRowsAffected() > 0 && !OrderSummary::refreshAll())
            qWarning("the order summary was not brought up to date after a repair statement");
        XInfoDlg::information(this, tr("提示"), tr("数据修复成功"));
        pbRepair->setEnabled(false);
        return;
    }
    if (!statement.trimmed().isEmpty())
        teError->setPlainText(RecordSql::lastRestoreRefused() ? RecordSql::failureText() : query.lastError().text());
    XInfoDlg::information(this, tr("提示"), tr("数据库修复失败，该问题可能已经修复，或命令输入有误"));
}
