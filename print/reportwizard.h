#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemModel;
class QProgressDialog;

// The report window: runs a report template with named text parameters and item models that its caller
// sets, on a database connection of its own. Callers use it through this class and create it with
// create(); the program installs ReportWindow as the factory, tests may install a window of their own.
class ReportWizard : public QMainWindow {
    Q_OBJECT
public:
    using Factory = std::function<ReportWizard*(const QString& connectionName, QWidget* parent)>;
    // Installs what makes report windows.
    static void setFactory(const Factory& factory);
    // Whether report windows can be made on this machine.
    static bool available();
    // A new report window, or null when none can be made.
    static ReportWizard* create(const QString& connectionName, QWidget* parent);
    // The names of all report templates.
    static QStringList reportNames();
    // What shows while a report run goes on, over parent's window, with 停止 (its canceled()): it comes
    // after half a second, so that a short run shows nothing.
    static QProgressDialog* runningDialog(QWidget* parent);

    using QMainWindow::QMainWindow;

    // Registers an item model under a name for the life of the window.
    virtual void addItemModel(QAbstractItemModel* model, const QString& name) = 0;
    virtual void setFaxNumber(const QString& number) = 0;
    virtual void clearParameters() = 0;
    // Inserts or replaces one parameter.
    virtual void addParameter(const QString& name, const QString& value) = 0;
    // The ids in decimal joined by "," as one parameter.
    void addParameter(const QString& name, const QList<int>& ids);
    // Runs the chosen template into the window's preview.
    virtual void renderReport() = 0;
    // What the caller prints, as templates name it ("order", "sale"): a window that offers templates offers
    // those made for it. Until told, the caller prints orders.
    virtual void setSubject(const QString& subject) { Q_UNUSED(subject) }
    // Whether the window has a template to offer for what the caller prints.
    virtual bool offersTemplates() const { return true; }

signals:
    // A print the user accepted succeeded; the base name of the template file.
    void printed(const QString& templateName);
    void hided();
    void sSwitch();
    void sShowFaxWindow();
};
