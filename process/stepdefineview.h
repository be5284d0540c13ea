#pragma once

#include <QTableView>

class StepDefineModel;

// The list of production step definitions; every change goes through the definition form.
class StepDefineView : public QTableView {
    Q_OBJECT
public:
    explicit StepDefineView(QWidget* parent = nullptr);
    ~StepDefineView() override;

    // Whether the logged-in user may change the definitions; others only look at them.
    static bool mayChange();

public slots:
    void del();
    void refresh();
    void add();
    void edit();

private:
    bool checkMayChange();

    StepDefineModel* model;
};
