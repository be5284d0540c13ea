#pragma once

#include <QString>
#include <QTableView>

class ParamListModel;

// The values of one lookup list, one per row, without headers. Edits in place wait for save().
class ParamListView : public QTableView {
    Q_OBJECT
public:
    explicit ParamListView(QWidget* parent = nullptr);

    // Shows only the values of that key.
    void setKey(const QString& key);
    // Writes the pending in-place edits; both keep the scroll position. False (edits kept) when the
    // server refused them; lastErrorText() says why.
    bool save();
    QString lastErrorText() const { return m_error; }
    void refresh();
    // Ask for a value and store it under the key; change the current value (and its key).
    void addValue(const QString& key);
    void editValue(const QString& key);

public slots:
    // Deletes the current value at once, without asking.
    void del();

private:
    template <typename Fn> void keepingScroll(Fn fn);

    ParamListModel* m_model;
    QString m_error;
};
