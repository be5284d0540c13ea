#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// What the print console and the report window hand to the fax module: a notice on their fax status button and
// the PDF file to fax with the proposed number. The fax module installs the factory of its status button; the
// windows below it in the build make theirs through createButton().
class FaxHandOver {
public:
    virtual ~FaxHandOver() = default;
    virtual void showExtMessage(const QString& text) = 0;
    // Offers the file for faxing; taken runs once the user has given it to the fax module (to send or to keep),
    // never when the user cancels or a newer file replaces it before that.
    virtual void sendFaxFile(const QString& faxNumber, const QString& fileName, std::function<void()> taken) = 0;
    // The button itself, to place in a window; it belongs to the parent it was made with.
    virtual QPushButton* button() = 0;

    // Writes the PDF that makePdf gives into a fresh file of its own in the scratch folder, readable by its owner
    // only (an older fax file never reaches the fax module), with a notice on the button and the wait cursor while
    // it is made, and offers it as sendFaxFile() does; a file that could not be written is said in a message over
    // window and offers nothing.
    void sendPdf(QWidget* window, const QString& faxNumber, const std::function<QByteArray()>& makePdf,
        std::function<void()> taken);

    using Factory = std::function<FaxHandOver*(QWidget* parent)>;
    static void setButtonFactory(const Factory& factory);
    // A new fax status button with that parent; null when the fax module is not installed.
    static FaxHandOver* createButton(QWidget* parent);
};
