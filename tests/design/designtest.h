#pragma once

// Small helpers the design tests share.

#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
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

}
