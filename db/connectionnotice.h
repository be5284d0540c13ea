#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "xinfodlg.h"

class ConnectionWatch;

class QHeaderView;
class QWidget;

// Tells the user, without stopping their work, when the database connection broke and when it is
// back; then every list reads its rows anew.
class ConnectionNotice : public QObject {
    Q_OBJECT
public:
    ConnectionNotice(ConnectionWatch* watch, QWidget* window);

    // The notice shown last, or null.
    XInfoDlg* dialog() const { return m_dialog; }

private:
    void show(const QString& text);
    void refreshLists();
    void rememberHiddenColumns();

    QWidget* m_window;
    QPointer<XInfoDlg> m_dialog;
    // The columns each list hid while the connection worked: a list whose select failed while the
    // server was away lost its columns, and the ones it hid with them.
    struct HiddenColumns {
        QPointer<QHeaderView> header;
        int count = 0;
        QList<int> hidden;
    };
    QList<HiddenColumns> m_hidden;
};
