/*
 * Declares the role table; edit() and del() act on the row of the current cell, while add() needs
 * none.
 */
#pragma once

#include <QTableView>

class RoleModel;

// The list of roles: name and note.
class RoleView : public QTableView {
    Q_OBJECT
public:
    explicit RoleView(QWidget* parent = nullptr);
    ~RoleView() override;

    RoleModel* roleModel() const { return m_model; }

public slots:
    void refresh();
    void add();
    void edit();
    void del();

private:
    bool hasCurrentCell() const;

    RoleModel* m_model;
};
