#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class DesignDlg;
}

// The design catalogue: the group tree beside the grid of design tiles, with the commands on
// designs, the name search and the current design's details. The main window runs it as the
// design manager; the order entry form keeps one as its design picker.
class DesignDlg : public QDialog {
    Q_OBJECT
public:
    explicit DesignDlg(QWidget* parent = nullptr);
    ~DesignDlg() override;

    void setKeepOpen(bool keep);
    bool isKeepOpen() const { return keepOpen; }
    void selectDesign(int id);
    void showGridBarDesigns();
    void showAllDesigns();

signals:
    void designSelected(int id);

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void searchByName();
    void showCurrentDesignInfo(const QString& group, const QString& name, const QString& tag, qreal priority);
    void searchByGroup(const QString& group);
    void searchByGroups(const QStringList& groups);
    void showAll();
    void doDesignSelected(int id);
    void setting();

private:
    void applyPrivileges();

    Ui::DesignDlg* ui;
    bool keepOpen = true;
};
