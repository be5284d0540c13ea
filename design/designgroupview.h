#pragma once

#include <QTreeView>

class QAction;
class TreeModel;

// The tree of design groups, loaded from the group table when it is built. Edits stay in the
// model until saved; a tree with edits is saved when the view goes away, unless its last save was
// refused and nothing was edited since (the clerk was told, and a silent save would wait again).
class DesignGroupView : public QTreeView {
    Q_OBJECT
public:
    explicit DesignGroupView(QWidget* parent = nullptr);
    ~DesignGroupView() override;

    void setEditable(bool on);
    bool isEditable() const { return m_editable; }
    TreeModel* treeModel() const { return m_model; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

public slots:
    // Writes the tree when it was changed since it was loaded or last saved; false when a
    // needed write failed.
    bool save();
    void addRow();
    void addChild();
    void delRow();

private:
    TreeModel* m_model;
    QAction* m_addRowAction;
    QAction* m_addChildAction;
    QAction* m_delAction;
    bool m_editable = false;
    bool m_refused = false;
};
