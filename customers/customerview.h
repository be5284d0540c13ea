#pragma once

#include <QTableView>

#include <functional>

class CustomerFilter;
class CustomerModel;
class QAction;
class QSqlDatabase;
class QTimer;

// The table of all customers, searched by keyword or filtered by the filter dock, with the
// customer commands: add, edit, delete, spreadsheet export and import.
class CustomerView : public QTableView {
    Q_OBJECT
public:
    explicit CustomerView(QWidget* parent = nullptr);

    // Opens the filter dock in its category mode.
    void showAdvancedFilter();
    // Applies the keyword search and returns the names listed, up to the first empty one.
    QStringList searchNames(const QString& keyword);
    // The names of all listed rows, empty names left out.
    QStringList listedNames() const;
    // Reads the list again, keeping the scroll position and the filter.
    void refresh();
    // Writes the customers under the filter (the list's filter text), in the list's order, with the
    // given columns and captions; what the export command runs on a thread of its own.
    static bool exportCustomers(QSqlDatabase& db, const QString& filter, const QList<int>& columns,
        const QStringList& headers, const QString& fileName, const std::function<void(int written)>& progress = {},
        int* dropped = nullptr);
    CustomerFilter* filterPanel = nullptr;
    QAction* actFilter;
    QAction* actExport;
    QAction* actImport;

signals:
    void filterDone();

public slots:
    void del();
    void edit();
    void showAll();
    void add(const QString& name);
    void showFilterPanel();
    void doFilter(const QString& filter);
    void searchByKeywords(const QString& keyword);
    // The keyword search once typing has paused, so a word typed fast runs one search.
    void searchWhenTypingPauses(const QString& keyword);
    void importData();
    void exportData();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createActions();
    void applyFilter(const QString& filter);
    void fetchAllRows() const;
    // The list's condition for a keyword typed into the search.
    static QString keywordFilter(const QString& keyword);

    CustomerModel* m_model;
    QTimer* keywordTimer;
    QString pendingKeyword;
};
