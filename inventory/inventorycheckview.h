#pragma once

#include <QDate>
#include <QTableView>

#include <functional>

class InventoryCheckModel;

// The stored stock checks, filtered by day, by keywords or by item (each filter replaces the last).
// Read-only: a check changes through the check form, and only the super-user edits or deletes one.
class InventoryCheckView : public QTableView {
    Q_OBJECT
public:
    explicit InventoryCheckView(QWidget* parent = nullptr);

    InventoryCheckModel* checkModel() const { return listModel; }
    // The columns of an item's use-rate history.
    void showUseRateColumns();

signals:
    // A check was edited and saved through the form.
    void checkChanged();

public slots:
    void refresh();
    void filterByDate(const QDate& date);
    void edit();
    void del();
    void doFilter(const QString& filter);
    // Checks whose code, reason, note, item texts or handler contain the text as typed; empty: all.
    void filterByKeywords(const QString& keywords);
    void filterByInventoryId(int id);

private:
    // Reads the list again by `read`, keeping the scroll position.
    void reread(const std::function<void()>& read);
    // The current row's check id; tells the user and gives -1 when no row is current or the user may not
    // change checks.
    int currentCheckId();

    InventoryCheckModel* listModel;
};
