#pragma once

#include "lookuplistmodel.h"

#include <QDateTime>
#include <QString>

// Table `message`: every received, sent and draft fax of the firm, one row each, seen by every workstation.
// Built with a parent: the list model of the message list (rows coloured by their state); with an id: one row
// as a record (-1: not stored).
class MessageModel : public LookupListModel {
public:
    // The list reads every fax message of the firm a page at a time as the view scrolls (ListPages).
    bool select() override;
    // Its later pages come as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    enum Column {
        IdColumn,
        TitleColumn,
        FaxNumColumn,
        CustomerColumn,
        MessageTypeColumn,
        ScheduleTimeColumn,
        FinishTimeColumn,
        FaxFileColumn,
        StateColumn,
        NoteColumn,
        IsTrashColumn,
    };

    explicit MessageModel(QObject* parent);
    explicit MessageModel(int id);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    using LookupListModel::remove;
    static bool remove(int id);
    // Makes the table as the shipped schema defines it where it is missing; false, and nothing sent, where
    // it exists (a workstation's account may not create tables), or when it cannot be made.
    static bool createTable();

    // Stores the row and, when fileName is given, the shared copy of its fax file (bytes) in one
    // transaction: both or neither.
    bool saveWithFile(const QString& fileName, const QByteArray& bytes);

    // Files a fax: the file made fax-ready as a new file of the fax folder, its shared copy in `fax_share` and
    // the `message` row, all three or none. The number is cut to what `fax_num` holds; the customer is the phone
    // book's name for it. Runs on the given connection (empty: the default one), so the device thread files on
    // a connection of its own. The state is stored with the row (why a draft was not sent). False with the reason
    // in error when anything failed.
    static bool addMessage(const QString& faxNum, const QString& filePath, const QString& messageType,
        QString* error = nullptr, const QString& connection = QString(), const QString& state = QString());
    // Writes the state of one message alone (the progress or the end of its send) on the given connection
    // (empty: the default one); false with the reason when the statement failed.
    static bool setState(int id, const QString& state, QString* error = nullptr, const QString& connection = QString());
    // Files the fax sent from message id once: the message itself becomes the outbox's sent fax with the state
    // "发送成功!", keeping its customer (the phone book's for its number when it has none). A received fax stays in
    // the inbox with that state and, like a message gone meanwhile, leaves the sent fax a new outbox row.
    static bool fileSent(int id, const QString& faxNum, const QString& filePath, QString* error = nullptr,
        const QString& connection = QString());
    // The states a send ends with, and an engine's reason as the user reads it.
    static QString sentState();
    static QString failedState(const QString& reason);
    static QString readableError(const QString& text);
    // The counts of the received, sent and draft boxes (outside the trash) and of the trash; the outputs are
    // left as they were when any count fails.
    static void countMessages(int& received, int& sent, int& drafts, int& trash);
    // The row's local fax file (fetched from the shared copy when missing) and its number; unchanged when there
    // is no such row.
    static void getFaxFileAndNum(QString& faxNum, QString& filePath, int id);
    // The row's stored base name; empty when there is no such row.
    static QString getFaxFile(int id);

    // The box texts as stored in `message_type`, and the trash mark.
    static QString inboxType();
    static QString outboxType();
    static QString draftType();
    static QString trashMark();
    // The widest number `fax_num` holds.
    static constexpr int kFaxNumLength = 32;

    QString title;
    QString fax_num;
    QString customer;
    QString message_type;
    QDateTime schedule_time;
    QDateTime finish_time;
    QString fax_file;
    QString note;
    QString is_trash;
    QString state;

protected:
    void describeColumns(RecordColumns& columns) override;
};
