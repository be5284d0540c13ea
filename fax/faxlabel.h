#pragma once

#include <QLabel>

class FaxDisplayThread;
class QAction;

// The picture of one fax file. A stored fax is shown by its base name (fetched from the shared copy when this
// workstation lacks it); a file the user chose is shown by its path. It opens the file in the picture viewer and
// its folder on the desktop.
class FaxLabel : public QLabel {
    Q_OBJECT
public:
    explicit FaxLabel(QWidget* parent = nullptr);
    ~FaxLabel() override;

    // The local path of the fax shown; empty when none.
    QString file() const { return m_file; }
    bool hasPicture() const { return !pixmap().isNull(); }
    // Forgets the file and shows the text instead.
    void clearFax(const QString& text);

    // The stored fax of that base name; a name that is no base name shows nothing.
    void showFax(const QString& name);
    // A file chosen on this workstation.
    void showFile(const QString& path);

public slots:
    void browseFaxImage();
    void viewFaxImage();

signals:
    void sBrowse();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* m_browse;
    QString m_file;
    FaxDisplayThread* m_viewer = nullptr;
};
