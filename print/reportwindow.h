#pragma once

#include "reportengine.h"
#include "reportwizard.h"
#include "ui_reportwindow.h"

#include <QPointer>

class FaxHandOver;
class QPrinter;
class QProgressDialog;
class QPushButton;
class ReportSelectPanel;

// The report window: runs the template picked in its template dock with the parameters and item models of
// its caller and shows the pages; prints them, previews the print, exports HTML, hands a PDF to the fax
// module, starts the template editor and switches to the print console.
class ReportWindow : public ReportWizard, public Ui::ReportWindow {
    Q_OBJECT
public:
    ReportWindow(const QString& connectionName, QWidget* parent = nullptr);
    ~ReportWindow() override;

    void addItemModel(QAbstractItemModel* model, const QString& name) override;
    void setFaxNumber(const QString& number) override { faxNumber = number; }
    void clearParameters() override { parameters.clear(); }
    void addParameter(const QString& name, const QString& value) override { parameters.insert(name, value); }
    void setSubject(const QString& subject) override;
    bool offersTemplates() const override;
    using ReportWizard::addParameter;

    // Takes over the fax hand-over (not owned); without one the window's fax command is off.
    void setFaxHandOver(FaxHandOver* handOver);
    // The last render onto the printer (or its PDF file); false, said to the user, when it failed.
    bool print(QPrinter* printer);
    // The last render as one HTML file; false, said to the user, when it could not be written.
    bool exportHtml(const QString& fileName);

    ReportSelectPanel* selectPanel() const { return panel; }
    const ReportEngine& engine() const { return report; }
    ReportEngine& engine() { return report; }
    QString currentReportFile() const { return reportFile; }
    const QMap<QString, QString>& currentParameters() const { return parameters; }
    QString currentFaxNumber() const { return faxNumber; }

    QPushButton* faxMessageBox;

public slots:
    void renderReport() override;
    void aboutMyReport();
    void printReport();
    void printPrivew();
    void printToHtml();
    void doPrinted();
    void sendFax();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // Shows what the run made, or why it made nothing.
    void reportFinished();

    ReportSelectPanel* panel;
    ReportEngine report;
    QString reportFile;
    QString faxNumber;
    // Ordered by name: the engine gets them in name order, a later value of a name replacing the earlier.
    QMap<QString, QString> parameters;
    FaxHandOver* fax;
    // Shown while a run goes on, with a way to stop it. A render asked for meanwhile drops the run and starts
    // anew, so that what shows is always the last one asked for.
    QPointer<QProgressDialog> progress;
    // The names of the item models the caller registered.
    QStringList itemModelNames;
};
