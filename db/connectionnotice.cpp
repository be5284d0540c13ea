#include "connectionnotice.h"

#include "connectionwatch.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QSqlTableModel>
#include <QWidget>

ConnectionNotice::ConnectionNotice(ConnectionWatch* watch, QWidget* window)
    : QObject(window)
    , m_window(window)
{
    connect(watch, &ConnectionWatch::connectionLost, this, &ConnectionNotice::show);
    connect(watch, &ConnectionWatch::connectionRestored, this, [this](const QString& text) {
        refreshLists();
        show(text);
    });
}

void ConnectionNotice::show(const QString& text)
{
    if (!m_dialog) {
        m_dialog = new XInfoDlg(m_window);
        m_dialog->setObjectName(QStringLiteral("connectionNotice"));
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The user may go on working: the program itself restores the connection.
        m_dialog->setModal(false);
    }
    m_dialog->setWindowTitle(tr("数据库连接"));
    m_dialog->setText(text);
    m_dialog->show();
    m_dialog->raise();
}

void ConnectionNotice::refreshLists()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QSqlTableModel* model : top->findChildren<QSqlTableModel*>())
            model->select();
}
