#pragma once

#include <QTableView>

class ParameterModel;

// Every row of the shared parameters, editable cell by cell; edits wait for save().
class ParameterView : public QTableView {
    Q_OBJECT
public:
    explicit ParameterView(QWidget* parent = nullptr);

public slots:
    void save();

private:
    ParameterModel* m_model;
};
