#pragma once

#include "ui_stamakesearchpanel.h"

#include <QDialog>

class QCompleter;
class QStringListModel;

// The search options of the batch work assignment window: time column and range, worker, step and
// keyword, with the totals of what is listed. The window reads and connects its widgets.
class StaMakeSearchPanel : public QDialog, public Ui::StaMakeSearchPanel {
    Q_OBJECT
public:
    explicit StaMakeSearchPanel(QWidget* parent = nullptr);
    ~StaMakeSearchPanel() override;

    void setCodeList(const QStringList& codes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCompleter* completer;
    QStringListModel* codeModel;
};
