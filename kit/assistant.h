#pragma once

#include <QObject>
#include <QString>

class QProcess;

// Controls the help viewer (Qt Assistant) showing the program's help collection "doc/manual.qhc".
class Assistant : public QObject {
    Q_OBJECT
public:
    static Assistant* instance();
    ~Assistant() override;

    // Shows that page of the collection, starting the viewer first when it does not run.
    void showPage(const QString& page);
    // True when the viewer runs afterwards.
    bool startAssistant();

    // The namespace of the help collection, the first part of every page address.
    static QString helpNamespace();
    // The viewer program; another program may be given (an empty text restores the default).
    static QString program();
    static void setProgram(const QString& path);

    QProcess* process = nullptr;

private:
    Assistant() = default;
};
