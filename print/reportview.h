#pragma once

#include <optional>

#include <QList>
#include <QStringList>
#include <QTableView>

class QAction;
class QProcess;
class ReportModel;

// The template list of the report window: the rows of table `report`, each also a local file in "reports".
// Picking a row asks for it to be rendered; the commands add, rename, delete, edit, show the folder and copy
// templates between the local files and the table, and say what failed.
class ReportView : public QTableView {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    // The local file of the current row's template, written from the table first when it is missing; empty
    // when no row is current or the name cannot be a file name.
    virtual QString currentReportFile();
    QString currentReportName() const;
    QStringList selectedReportNames() const;
    // Makes the row of that name current; false when there is none.
    bool selectReport(const QString& name);
    // Whether any template is offered.
    bool offersAny() const;
    // Writes the table's text of the template into its local file; with overwrite off an existing file
    // is left alone. Says nothing; false when the file was not written.
    bool downloadReport(const QString& name, bool overwrite);
    // Writes the local file's text into the template's row; false, with the reason shown, when not.
    bool uploadReport(const QString& name);
    // Offers only the templates whose bands name item models among these (a caller's models): the others
    // would fail on the model they lack. Until told, every template is offered.
    void setAvailableModels(const QStringList& names);
    // The item models a template's text names (its bands' model="…").
    static QStringList modelsNamed(const QString& templateText);
    // Offers the templates made for what the caller prints, as a template names it in its root's prints="…"
    // ("order", "sale"), and those that name nothing: made before templates said it, they may print anything.
    // A template added here prints it too. Until told, the caller prints orders.
    void setSubject(const QString& subject);
    // The template a new one of this list copies: the standard template of what the caller prints.
    QString standardReport() const;
    // The local file of a template name; empty for a name that cannot be a file name.
    static QString reportFilePath(const QString& name);
    // Whether a template of that name is stored (compared as the database compares names).
    static bool reportExists(const QString& name);
    // The whole text of a template file; the empty text, with the reason shown, when it cannot be read.
    QString readFile(const QString& path);
    ReportModel* reportModel() const { return model; }
    // The editor processes started from this list.
    const QList<QProcess*>& designers() const { return designerProcesses; }

    QAction* browseAction;
    QAction* renameAction;
    QAction* downloadAction;
    QAction* uploadAction;

public slots:
    void add();
    void edit();
    void del();
    void viewFile();
    void doSelected();
    void rename();
    void refresh();
    void download();
    void upload();

signals:
    void selected(const QString& name);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int currentId() const;
    // Whether the user may change the shared templates; said to the user when not.
    bool mayManage();

    // Hides the rows of the templates the available models cannot fill.
    void offerFillable();

    ReportModel* model;
    QList<QProcess*> designerProcesses;
    std::optional<QStringList> availableModels;
    QString subject = QStringLiteral("order");
};
