#pragma once

#include <QDate>
#include <QTableView>

class InventoryLeftModel;
class QAction;

// The leftover profile pieces, searched by a keyword; pieces are deleted here and scrap is cleared.
class InventoryLeftView : public QTableView {
    Q_OBJECT
public:
    explicit InventoryLeftView(QWidget* parent = nullptr);

    InventoryLeftModel* leftModel() const { return listModel; }
    // Lists the pieces whose name or spec contains the keyword, or whose colour contains it while the
    // piece's date lies on or before from and on or after to. The keyword matches as typed.
    void search(const QDate& from, const QDate& to, const QString& keyword);
    // Selects every piece of that name, spec and colour (trimmed, exact).
    void selectProfile(const QString& name, const QString& spec, const QString& color);

public slots:
    void del();
    void refresh();
    void cleanTrash();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    InventoryLeftModel* listModel;
    QAction* delAct;
};
