#pragma once

#include "ui_notejumppanel.h"

#include <QDockWidget>
#include <QList>
#include <QStringList>

// The stock items entered more than once, one row per repeated entry with its row in the item list;
// a double click (or "跳转" on the current row) selects that row there.
class NoteJumpPanel : public QDockWidget, private Ui::NoteJumpPanel {
    Q_OBJECT
public:
    explicit NoteJumpPanel(QWidget* parent = nullptr);

    // Each key holds name, spec, colour and length; rows are the item list's rows (0-based), kept
    // apart from the texts so that no text can move them.
    void setItems(const QList<QStringList>& keys, const QList<int>& rows);
    QTreeWidget* list() const { return view; }

signals:
    void jump(int row);
    void needRefresh();

private slots:
    void doJump();
};
