#pragma once

#include <QTableView>

namespace workshop {

class StepDefineModel;

// The step definitions with their due days, on the settings dialog's page "过期设置": only the step
// name and the due day are shown, and only the due day is edited in place.
class StepDefineView : public QTableView {
    Q_OBJECT
public:
    explicit StepDefineView(QWidget* parent = nullptr);

    StepDefineModel* stepModel() const { return steps; }

public slots:
    // Reads the definitions again and keeps the view's place.
    void refresh();

private:
    StepDefineModel* steps;
};

} // namespace workshop
