#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>

// Shows a fax picture in the desktop's own picture viewer without holding up the window: the viewer is asked for
// on a short thread of its own. A thread still busy is not started again; the new name waits for the next start.
class FaxDisplayThread : public QThread {
    Q_OBJECT
public:
    FaxDisplayThread();
    ~FaxDisplayThread() override;

    QString fileName() const;

    // How a file or folder is opened on the desktop: QDesktopServices by default (tests put a recorder here).
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(const UrlOpener& opener);
    static bool openUrl(const QUrl& url);

public slots:
    void display(const QString& fileName);

protected:
    void run() override;

private:
    mutable QMutex m_lock;
    QString m_fileName;
};
