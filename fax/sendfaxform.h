#pragma once

#include "ui_sendfaxform.h"

#include <QDialog>

class EditGuard;
class PhoneBookDlg;

// Writes a fax for the sent box, or edits a stored one: a picture, TIFF or PDF made fax-ready, the number and
// customer (typed or from the phone book) and a note. Saving files the fax picture, its shared copy and the
// message row together.
class SendFaxForm : public QDialog, public Ui::SendFaxForm {
    Q_OBJECT
public:
    explicit SendFaxForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    // A new fax: empty fields and no file.
    void clearForm();
    // Edits the stored message of that id.
    void loadMessage(int id);
    // The same, by the name the message list fills the form with.
    void fillFromMessage(int id) { loadMessage(id); }
    int messageId() const { return m_messageId; }
    // Makes the chosen file fax-ready and shows it; false (the old file forgotten, an error shown) when it fails.
    bool chooseFile(const QString& path);

signals:
    void sSaved();

private slots:
    void browsePhoneBook();
    void fillFaxInfo(const QString& fax, const QString& name);
    void save();
    void browseFaxFile();

private:
    int m_messageId = -1;
    PhoneBookDlg* m_phoneBook = nullptr;
    // The fax-ready file made from the user's choice, in a folder of this form's own; empty when none.
    QString m_faxFile;
    EditGuard* m_edits = nullptr;
};
