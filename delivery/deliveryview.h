#pragma once

#include "recordlistview.h"

class DeliveryModel;

// The deliveries list of the delivery statistics: cells are edited in place and written together
// by saveChanges(); a filter, refresh, delete or close over edits not yet written asks first whether to
// save or drop them.
class DeliveryView : public RecordListView {
    Q_OBJECT
public:
    explicit DeliveryView(QWidget* parent = nullptr);

    DeliveryModel* deliveryModel() const;
    bool hasPendingEdits() const;
    // Edits not written yet: asks whether to save them or drop them, then runs next; a save that fails keeps the
    // edits and runs nothing. The question comes once the key, date step or close that asked is done (a
    // question's own loop inside it lets the list go while the event still goes on to it); answered, the last
    // thing asked for meanwhile goes on.
    void settlePendingEdits(const std::function<void()>& next) override;

public slots:
    void refresh() override;
    void del();
    // Writes every pending edit; a row that cannot be written (deleted elsewhere, refused) is reported
    // and stays pending. True when everything was written.
    bool saveChanges();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void removeRows(const QList<int>& ids);

    std::function<void()> m_afterSettle;
    QAction* delAction;
    QAction* printAction;
    QAction* excelAction;
};
