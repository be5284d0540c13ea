#pragma once

#include <QTableView>

class WorkerModel;

// The worker table: rows added empty, edited in place and deleted by id.
class WorkerView : public QTableView {
    Q_OBJECT
public:
    explicit WorkerView(QWidget* parent = nullptr);
    ~WorkerView() override;

    void refresh();
    // Whether cells open an editor on a double click or the edit key.
    void setEditable(bool editable);

public slots:
    void add();
    void del();
    // Writes the pending edits all or none; false (the edits kept) when they were refused.
    bool save();
    // Why the last save() failed.
    const QString& saveError() const { return m_error; }
    void search(const QString& keyword);

private:
    // Writes the pending edits before the list is reloaded; false (told) when they were refused.
    bool keepEdits();

    WorkerModel* workers;
    QString m_error;
};
