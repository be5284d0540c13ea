#pragma once

// Small helpers the design tests share.

#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QVariant>

namespace DesignTest {

inline int rowCount(const QString& table, const QString& where = QString())
{
    QSqlQuery q(QString("SELECT COUNT(*) FROM `%1`%2").arg(table, where.isEmpty() ? QString() : " WHERE " + where));
    return q.next() ? q.value(0).toInt() : -1;
}

inline void clear(const QString& table)
{
    QSqlQuery(QString("DELETE FROM `%1`").arg(table));
}

// A small PNG of one colour.
inline QByteArray png(const QColor& color, int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Inserts a design directly; returns its id.
inline int addDesign(const QString& name, const QString& group, double priority, const QByteArray& picture = {})
{
    QSqlQuery q;
    q.prepare("INSERT INTO `design` (`name`, `group`, `priority`, `picture`) VALUES (?, ?, ?, ?)");
    q.addBindValue(name);
    q.addBindValue(group);
    q.addBindValue(priority);
    q.addBindValue(picture.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(picture));
    if (!q.exec())
        return -1;
    return q.lastInsertId().toInt();
}

// While it lives, answers every modal dialog that opens (by its button of that text, or by
// rejecting it) and keeps the texts each one showed, so a test sees which dialogs came.
class ModalWatcher {
public:
    explicit ModalWatcher(const QString& button = QString())
        : m_button(button)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { poll(); });
        m_timer.start(10);
    }
    QStringList texts;

private:
    void poll()
    {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        QStringList parts;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                parts << l->text();
        for (QTextEdit* t : dlg->findChildren<QTextEdit*>())
            parts << t->toPlainText();
        texts << parts.join("\n");
        if (!m_button.isEmpty())
            for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text().remove('&') == m_button) {
                    b->click();
                    return;
                }
        dlg->reject();
    }
    QString m_button;
    QTimer m_timer;
};

}
