/*
 * Shows start-up progress as a bar at the bottom of the splash picture and a message at its top
 * right.
 */
#include "xsplashscreen.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>

XSplashScreen::XSplashScreen(QWidget* parent)
    : QSplashScreen(QPixmap())
    , progressBar(nullptr)
{
    // Passing the flags keeps this a splash window; setParent(parent) alone would embed it.
    if (parent)
        setParent(parent, windowFlags());
    progressBar = new QProgressBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(progressBar);
    setPixmap(QPixmap(QStringLiteral(":/image/splash.png")));
}

void XSplashScreen::setProgress(int value, const QString& message)
{
    progressBar->setValue(value);
    showMessage(message, Qt::AlignRight | Qt::AlignTop, Qt::black);
    QApplication::processEvents();
}
