#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QStringList>

class DesignBox;
class QAction;

namespace Ui {
class DesignView;
}

// The designs of the catalogue as a grid of tiles, three to a row, with the catalogue's commands
// on designs. A filter shows the designs of one group, of several groups, or those whose name
// contains a text. Tiles once loaded are kept while filters change, so typing in the name search
// reads no design row again; refresh() reloads them all from the database.
class DesignView : public QScrollArea {
    Q_OBJECT
public:
    explicit DesignView(QWidget* parent = nullptr);
    ~DesignView() override;

    // The tile of that design becomes the selected one (on an empty grid: it is shown alone).
    void selectDesign(int id);
    // The tiles of the current filter, in display order; finishes loading them first.
    QList<DesignBox*> tiles();
    QList<int> selectedIds();
    // The context-menu action "新增..." (enabled by the catalogue's privileges).
    QAction* addAction() const { return m_addAction; }
    QAction* addExtAction() const { return m_addExtAction; }
    int currentDesignId() const { return currentId; }
    QString currentGroupName() const { return currentGroup; }
    bool isMultiSelection() const { return multiSelection; }
    // Whether every tile of the current filter is built.
    bool isLoaded() const { return m_pending.isEmpty(); }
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
    DesignBox* addBox(int id);
    void layoutBoxes();
    // Shows the designs of the current filter; rebuild drops every kept tile first.
    void reload(bool rebuild = false);
    void loadMore(int count);
    void ensureLoaded();
    QList<DesignBox*> selectedBoxes();
    void createActions();
    void uncheckAll();
    bool allowed(const QString& privilege);

    Ui::DesignView* ui;
    QList<DesignBox*> boxes;
    QHash<int, DesignBox*> m_kept;
    QList<int> m_pending;
    bool multiSelection = false;
    int currentId = -1;
    QString currentName;
    int filterMode = 0;
    QString filterText;
    QStringList filterGroups;
    QString currentGroup;
    QAction* m_addAction = nullptr;
    QAction* m_addExtAction = nullptr;
    int m_generation = 0;
};
