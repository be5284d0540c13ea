#pragma once

#include <QObject>
#include <QStringList>

class QProcess;

// Starts the image editor on one picture file and reports when it ends. The editor is a
// program with its own arguments, never a command line handed to a shell: the file path is
// passed as the last argument, whatever characters it holds. The editor is a per-user
// setting (`image_editor`: the program, then arguments that go before the file); without
// one it is mtpaint, which edits the PNG in place and stays open until the user is done.
class ImageEditorLauncher : public QObject {
    Q_OBJECT
public:
    explicit ImageEditorLauncher(QObject* parent = nullptr);
    // Ends a running editor: the file it edits belongs to a window that is going away.
    ~ImageEditorLauncher() override;

    // The stored editor: program first, then its arguments; the default when none is stored.
    static QStringList editorCommand();
    static void setEditorCommand(const QStringList& command);
    static QStringList defaultEditorCommand();

    // Starts the editor on the file unless it is already running. False when it did not start
    // (no program configured, or the program could not be run); errorText() then says why.
    bool start(const QString& filePath);
    bool isRunning() const;
    // Stops a running editor (waits briefly, then kills it).
    void stop();
    QString errorText() const { return m_error; }
    // Lets a running editor outlive the window that started it: the launcher leaves its parent and
    // deletes itself once the editor ends (at once when none runs).
    void releaseWhenDone();

signals:
    // The editor has ended; the file may have changed.
    void finished();

private:
    QProcess* m_process = nullptr;
    QString m_error;
};
