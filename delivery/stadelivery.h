#pragma once

#include "ui_stadelivery.h"

#include "recordlistpanel.h"

// A floating list of the deliveries of a period or of one day with their freight total; cells are
// edited in place and saved together, rows deleted, the list printed and exported.
class StaDelivery : public RecordListPanel, public Ui::StaDelivery {
    Q_OBJECT
public:
    explicit StaDelivery(QWidget* parent = nullptr);
    ~StaDelivery() override;

public slots:
    // The freight of the list as it is now.
    void showStatistic() override;
    // Writes the edits and closes; when writing fails the panel stays open with its edits.
    void save();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The user has answered the question about closing: the close asked again now goes through.
    bool closeAgreed = false;
};
