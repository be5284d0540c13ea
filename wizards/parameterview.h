#pragma once

#include <QString>
#include <QTableView>

class ParameterModel;

// Every row of the shared parameters, editable cell by cell; edits wait for save().
class ParameterView : public QTableView {
    Q_OBJECT
public:
    explicit ParameterView(QWidget* parent = nullptr);

    // The database's reason when the last save was refused.
    QString lastErrorText() const { return m_error; }

public slots:
    // Writes every pending edit; false (nothing written, edits kept) when the server refused.
    bool save();

private:
    ParameterModel* m_model;
    QString m_error;
};
