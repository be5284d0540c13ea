#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

// The private database of one test program on the test server started by the ctest fixture.
class TestDb {
public:
    // Creates a database of this program's own from the shipped schema (super-user password
    // "tramb") and opens it as the default connection. Returns false with a message in error.
    static bool setUp(QString* error = nullptr);
    // Closes the default connection and drops the database.
    static void tearDown();

    static QString host();
    static int port();
    static QString database();
    static QString user();
    static QString password();
    // A new empty database on the test server (dropped by tearDown); returns its name.
    static QString createEmptyDatabase(const QString& suffix);
};

namespace TestSupport {
// A temporary copy of the staged program folder; programDir() points at it afterwards.
// Returns the folder, or an empty string when it could not be made.
QString makeProgramDir();
// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int freePort();
}

// Answers modal dialogs so that a test never hangs on one.
namespace DialogAnswer {
// The next modal dialog that appears within timeoutMs is answered by pressing the button whose
// text (without mnemonic ampersands) equals buttonText. Returns at once.
void press(const QString& buttonText, int timeoutMs = 5000);
// The next modal dialog is closed by accepting its default button, or rejected when it has none.
void pressDefault(int timeoutMs = 5000);
// The window title and the label texts of the last dialog answered.
QString lastTitle();
QString lastText();

// Runs fn on the next modal dialog of type T once it is shown (and, when a name is given,
// only on one with that object name).
template <typename T = QWidget, typename Fn> void handleNext(Fn fn, const QString& objectName = QString())
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn, objectName]() {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal || (!objectName.isEmpty() && modal->objectName() != objectName))
            return;
        timer->stop();
        timer->deleteLater();
        fn(modal);
    });
    timer->start(20);
}
}
