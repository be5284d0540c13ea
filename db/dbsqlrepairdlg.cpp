#include "dbsqlrepairdlg.h"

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
    if (!statement.trimmed().isEmpty() && query.exec(statement)) {
        XInfoDlg::information(this, tr("提示"), tr("数据修复成功"));
        pbRepair->setEnabled(false);
        return;
    }
    if (!statement.trimmed().isEmpty())
        teError->setPlainText(query.lastError().text());
    XInfoDlg::information(this, tr("提示"), tr("数据库修复失败，该问题可能已经修复，或命令输入有误"));
}
