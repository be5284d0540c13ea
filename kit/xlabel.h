#pragma once

#include <QLabel>

class QAction;

// A label whose text is kept in the table `xlabel` under its object name, renamable from its
// context menu.
class XLabel : public QLabel {
    Q_OBJECT
public:
    explicit XLabel(QWidget* parent = nullptr);

public slots:
    void reName();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void loadCaption();

    QAction* renameAction;
};
