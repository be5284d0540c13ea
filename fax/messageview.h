#pragma once

#include <QDate>
#include <QTableView>

#include <functional>

class ForwardFaxForm;
class MessageDelegate;
class MessageModel;
class MessageSearchPanel;
class SendFaxForm;
class QAction;

// The fax list of the fax window: one box (received, sent, drafts, trash) on one day, or what a search selects.
// It moves faxes to the trash and back, deletes them for good from the trash, opens the new-fax form, and hands
// the current fax to the preview through its signals.
class MessageView : public QTableView {
    Q_OBJECT
public:
    explicit MessageView(QWidget* parent = nullptr);

    MessageModel* messageModel() const { return m_model; }
    SendFaxForm* sendForm() const { return m_sendForm; }
    MessageSearchPanel* searchPanel() const { return m_searchPanel; }
    QString currentBox() const { return m_box; }
    // The fax file name (base name) of the current row; empty without one.
    QString currentFaxFile() const;
    // The id of the current row; -1 without one.
    int currentId() const;
    static QString trashBox();
    // "转发(&F)": asks for the current fax to be forwarded (sForward()); the list's menu does not offer it.
    QAction* forwardAction() const { return m_forwardAction; }

signals:
    void sSend();
    void sForward();
    void refreshed();
    void sPreviewFaxImage(const QString& name);
    void sViewFaxImage(const QString& name);
    void sBrowseFaxImage(const QString& name);
    void sNeedShowOutbox();

public slots:
    void showInbox();
    void showOutbox();
    void showDraft();
    void showTrash();
    void showByMessaeType(const QString& type);
    void filterByDate(const QDate& date);
    void reallyFilter();
    void search(const QString& filter);
    void search(const QString& keyword, const QString& type, const QDateTime& from, const QDateTime& to);
    void refresh();
    void showSearch();
    void newFax();
    void editFax();
    void forwardFax();
    void afterNewFax();
    void delFax();
    void undo();
    void previewFaxImage();
    void viewFaxImage();
    void browseFaxImage();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<int> selectedIds() const;
    // Sets the list's filter and reads it once, keeping the scroll position.
    void refilter(const QString& filter);
    // Reads the list by `read`, keeping the scroll position, and tells it by refreshed().
    void reread(const std::function<void()>& read);

    MessageModel* m_model;
    MessageDelegate* m_delegate;
    QString m_box;
    QDate m_day;
    QAction* m_sendAction;
    QAction* m_delAction;
    QAction* m_openAction;
    QAction* m_undoAction;
    QAction* m_forwardAction;
    SendFaxForm* m_sendForm;
    ForwardFaxForm* m_forwardForm = nullptr;
    MessageSearchPanel* m_searchPanel = nullptr;
};
