#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QStringList>

#include "xsqltabelmodel.h"

#include <functional>

class DesignBox;
class QAction;
class QSqlTableModel;
struct DesignRow;

namespace Ui {
class DesignView;
}

// The designs of the catalogue as a grid of tiles, three to a row, with the catalogue's commands
// on designs. A filter shows the designs of one group, of several groups, or those whose name
// contains a text. Only the tiles of the rows in view are built (a tile shows its design row, picture
// included); tiles once built are kept while filters change, so typing in the name search reads no
// design row again; refresh() reloads them from the database.
// A filter's designs and the rows of the tiles coming into view are read on the list's own thread
// (ListPages::readAside over listModel()), so that a search or a scroll never waits on the server: the
// grid shows them when they come. A caller that needs them at once (tiles(), designCount(),
// selectDesign()) reads them here and now, as does every read while a caller holds
// XSqlTabelModel::FetchNow on listModel(); a caller that can wait uses ListPages::whenRead.
class DesignView : public QScrollArea {
    Q_OBJECT
public:
    explicit DesignView(QWidget* parent = nullptr);
    ~DesignView() override;

    // The tile of that design becomes the selected one (on an empty grid: it is shown alone).
    void selectDesign(int id);
    // The tiles of the current filter, in display order, making any still missing.
    QList<DesignBox*> tiles();
    // How many tiles of the current filter are built (those shown and those once shown).
    int builtTileCount() const;
    int designCount();
    // The list through which the grid reads on its own thread.
    QSqlTableModel* listModel() const { return list; }
    QList<int> selectedIds();
    // The context-menu action "新增..." (enabled by the catalogue's privileges).
    QAction* addAction() const { return m_addAction; }
    QAction* addExtAction() const { return m_addExtAction; }
    int currentDesignId() const { return currentId; }
    QString currentGroupName() const { return currentGroup; }
    bool isMultiSelection() const { return multiSelection; }
    // Writes the selected designs into a design export file; reports the outcome to the user.
    bool exportTo(const QString& path);
    // Imports a design export file into the current group; reports the outcome to the user.
    bool importFrom(const QString& path);

signals:
    void currentDesignChanged(const QString& group, const QString& name, const QString& tag, qreal priority);
    void designSelected(int id);
    // A filter was applied (its tiles may still be loading).
    void reloaded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public slots:
    void addBasic();
    void addExt();
    void edit();
    void del();
    void clone(int id);
    void refresh();
    void setCurrentDesign(int id, const QString& name);
    void filterByGroup(const QString& group);
    void filterByGroups(const QStringList& groups);
    void filterByName(const QString& text);
    void setMultiSelection(bool on);
    void exportData();
    void importData();

private:
    // Keeps a new tile of the grid.
    DesignBox* addBox(DesignBox* box);
    void layoutBoxes();
    // Asks for the designs of the current filter, shown when they come, then runs then; rebuild drops every
    // kept tile first.
    void reload(bool rebuild = false, const std::function<void()>& then = {});
    // The designs of the current filter are in: lays out their grid.
    void showIds(const XSqlTabelModel::FirstPage& page);
    // Reads here and now the designs of a filter whose read is still on its way.
    void idsNow();
    // Builds the tile at that place of the current filter here and now (kept tiles are reused) and puts it in
    // its cell.
    DesignBox* buildAt(int index);
    void placeAt(int index, DesignBox* box);
    // Builds the tiles of those places: kept ones at once, the others once their rows come.
    void buildRange(int first, int count);
    // Builds the tiles of the rows read for them that still have a place in the grid.
    void placeRows(const XSqlTabelModel::FirstPage& page);
    // Builds the tiles of the rows in view and of one row on either side.
    void buildVisible();
    // Lays the grid out now, so that tile places and the scroll range are current.
    void settleLayout();
    QList<DesignBox*> selectedBoxes();
    void createActions();
    void uncheckAll();
    bool allowed(const QString& privilege);

    Ui::DesignView* ui;
    // The designs of the current filter in display order, and their tiles (null while not built).
    QList<int> m_ids;
    QList<DesignBox*> boxes;
    QHash<int, DesignBox*> m_kept;
    QSqlTableModel* list = nullptr;
    // The statement of the filter's designs while they are on their way; counted so that only the last comes.
    QString idsOnTheirWay;
    quint64 idsAsked = 0;
    std::function<void()> afterIds;
    // Designs whose tile rows are on their way; a rebuild ends what is on its way.
    QSet<int> rowsAsked;
    quint64 rowsRound = 0;
    bool multiSelection = false;
    int currentId = -1;
    QString currentName;
    int filterMode = 0;
    QString filterText;
    QStringList filterGroups;
    QString currentGroup;
    QAction* m_addAction = nullptr;
    QAction* m_addExtAction = nullptr;
};
