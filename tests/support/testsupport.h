#pragma once

#include <QString>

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
}
