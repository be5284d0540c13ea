#pragma once

#include <QTableView>

class StepDefineModel;

// The list of production step definitions; every change goes through the definition form.
class StepDefineView : public QTableView {
    Q_OBJECT
public:
    explicit StepDefineView(QWidget* parent = nullptr);
    ~StepDefineView() override;

public slots:
    void del();
    void refresh();
    void add();
    void edit();

private:
    StepDefineModel* model;
};
