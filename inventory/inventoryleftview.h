#pragma once

#include <QDate>
#include <QTableView>

class InventoryLeftModel;
class QAction;

// The leftover profile pieces, searched by a keyword and a range of days; pieces are added by hand,
// deleted and scrap is cleared here, each under the leftover privilege.
class InventoryLeftView : public QTableView {
    Q_OBJECT
public:
    explicit InventoryLeftView(QWidget* parent = nullptr);

    InventoryLeftModel* leftModel() const { return listModel; }
    // Lists the pieces whose name, spec or colour contains the keyword (as typed, wildcards literal; empty:
    // every piece) and whose day lies from `from` to `to`, both included; an invalid date bounds nothing.
    void search(const QDate& from, const QDate& to, const QString& keyword);
    // Selects every piece of that name, spec and colour (trimmed, exact).
    void selectProfile(const QString& name, const QString& spec, const QString& color);

public slots:
    // Runs the entry form for one piece; the list follows when it was stored.
    void add();
    void del();
    void refresh();
    // Deletes every piece shorter than its scrap length, whatever the list shows.
    void cleanTrash();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    InventoryLeftModel* listModel;
    QAction* delAct;
};
