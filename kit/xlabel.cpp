/*
 * Keeps a label's text in a database table, keyed by the widget's object name. The stored caption
 * is loaded at construction and again whenever the object name changes. Renaming writes the table
 * first and changes the visible text only once that has succeeded.
 */
#include "xlabel.h"

#include "sqltransaction.h"
#include "xinfodlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>

XLabel::XLabel(QWidget* parent)
    : QLabel(parent)
    , renameAction(new QAction(tr("重命名"), this))
{
    connect(renameAction, &QAction::triggered, this, &XLabel::reName);
    loadCaption();
    // Designer forms name a widget only after building it; look the caption up again then.
    connect(this, &QObject::objectNameChanged, this, &XLabel::loadCaption);
}

void XLabel::loadCaption()
{
    // Without a name there is no key to look up, so the label keeps its text; the same holds when
    // no row is found.
    if (objectName().isEmpty())
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT `label` FROM `xlabel` WHERE `object_name` = ?"));
    query.addBindValue(objectName());
    if (query.exec() && query.next())
        setText(query.value(0).toString());
}

void XLabel::reName()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("重命名"), tr("名称:"), QLineEdit::Normal, text(), &ok);
    if (!ok || name.isEmpty())
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT `label` FROM `xlabel` WHERE `object_name` = ?"));
    query.addBindValue(objectName());
    if (!query.exec()) {
        qWarning("label %s not renamed: %s", qPrintable(objectName()), qPrintable(query.lastError().text()));
        return;
    }
    const bool exists = query.next();
    // Releases the lookup's result before the same query object runs the write.
    query.finish();
    QString why;
    // Both statements take the caption first and the object name second, so one list of values
    // serves either.
    if (!SqlTransaction::exec(query,
            exists ? QStringLiteral("UPDATE `xlabel` SET `label` = ? WHERE `object_name` = ?")
                   : QStringLiteral("INSERT INTO `xlabel` (`label`, `object_name`) VALUES (?, ?)"),
            { name, objectName() }, &why)) {
        qWarning("label %s not renamed: %s", qPrintable(objectName()), qPrintable(why));
        XInfoDlg::information(this, tr("提示"), why);
        return;
    }
    setText(name);
}

void XLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(renameAction);
    menu.exec(event->globalPos());
}
