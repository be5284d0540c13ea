#pragma once

#include <QString>

class QPushButton;

// What the print console hands to the fax module: a notice on the fax status button and the PDF file to
// fax with the proposed number. The fax module's status button takes these calls once it exists.
class FaxHandOver {
public:
    virtual ~FaxHandOver() = default;
    virtual void showExtMessage(const QString& text) = 0;
    virtual void sendFaxFile(const QString& faxNumber, const QString& fileName) = 0;
};

// waits for: the fax status button
// Until then the console's button slot only shows the notices and where the fax file was written.
class FaxButtonPlaceholder : public FaxHandOver {
public:
    explicit FaxButtonPlaceholder(QPushButton* button)
        : m_button(button)
    {
    }
    void showExtMessage(const QString& text) override;
    void sendFaxFile(const QString& faxNumber, const QString& fileName) override;

private:
    QPushButton* m_button;
};
