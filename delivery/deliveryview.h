#pragma once

#include "recordlistview.h"

class DeliveryModel;

// The deliveries list of the delivery statistics: cells are edited in place and written together
// by saveChanges(); a filter, refresh or delete over edits not yet written asks first whether to
// save or drop them.
class DeliveryView : public RecordListView {
    Q_OBJECT
public:
    explicit DeliveryView(QWidget* parent = nullptr);

    DeliveryModel* deliveryModel() const;
    bool hasPendingEdits() const;
    // Edits not written yet: asks whether to save them (false when saving fails) or drop them.
    bool settlePendingEdits() override;

public slots:
    void refresh() override;
    void del();
    // Writes every pending edit; a row that cannot be written (deleted elsewhere, refused) is reported
    // and stays pending. True when everything was written.
    bool saveChanges();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* delAction;
    QAction* printAction;
    QAction* excelAction;
};
