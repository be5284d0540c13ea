#pragma once

#include <QGroupBox>
#include <QStringList>

namespace Ui {
class DesignGroupManage;
}

// The design group panel of the catalogue: the group tree with its editing buttons. A click on
// a group hands the group and its direct sub-groups to whoever lists designs.
class DesignGroupManage : public QGroupBox {
    Q_OBJECT
public:
    explicit DesignGroupManage(QWidget* parent = nullptr);
    ~DesignGroupManage() override;

signals:
    void groupsSelected(const QStringList& groups);

public slots:
    void setGroupEditable(bool on);
    // Saves the tree (only when it was changed) and leaves the editing state.
    void save();
    void sendGroupsSelected();

private:
    Ui::DesignGroupManage* ui;
};
