#pragma once

#include <QObject>
#include <QPointer>

#include "xinfodlg.h"

class ConnectionWatch;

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

    QWidget* m_window;
    QPointer<XInfoDlg> m_dialog;
};
