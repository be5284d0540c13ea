#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>
#include <QString>

// The engine of every icon made from a picture of the program's resources, by code or by a form. The
// toolkit keeps what an icon drew in its pixmap cache under the serial number of the icon's decoded
// picture, and it never forgets the name of an entry it dropped; an icon decoded afresh for each window
// made new names at every opening, so the cache's table of names grew with every window opened and
// closed, past the cache's limit. This engine hands each set of resource files one decoded icon for the
// program's life, so a window opened again draws under the names of the last opening.
class SharedIconEngine : public QIconEngine {
public:
    SharedIconEngine() = default;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

    struct File {
        QString name;
        QIcon::Mode mode;
        QIcon::State state;
    };

    // Whether icons of that file are shared: the program's own resources, a set that does not grow.
    static bool shares(const QString& fileName);

private:
    // The files added so far, and the same as the key of the shared icon made of them.
    QList<File> files;
    QString filesKey;
    QIcon shared;
    // An icon changed after it was made (a picture added by hand) stops sharing and keeps its own copy.
    bool own = false;
};
