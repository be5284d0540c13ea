#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <memory>

class QAbstractItemModel;
class ReportFetch;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// What one run of a report template made: the body as a paginated text document with the page header and
// footer around every page, ready to be shown, printed, written as PDF or as HTML. Lengths are in layout
// pixels of 96 per inch.
class ReportOutput {
public:
    ReportOutput();
    ~ReportOutput();

    static constexpr qreal Dpi = 96;

    int pageCount() const;
    // The paper of one page in layout pixels.
    QSizeF pageSize() const;
    QPageLayout pageLayout() const;
    // Paints the page (0-based) with the painter's origin at the paper's top-left, in layout pixels.
    void paintPage(QPainter* painter, int page) const;
    // Every page onto a paged device (a PDF writer, a printer) of the report's paper; false when the
    // device could not be painted on.
    bool paintAll(QPagedPaintDevice* device) const;
    QByteArray toPdf() const;
    // One HTML page of the whole report, pictures embedded.
    QString toHtml() const;
    // The text of the body (for checks and searches).
    QString plainText() const;

private:
    friend class ReportEngine;
    QString pageHtml(const QString& part, int page) const;
    // Lays the pages out, handling the thread's events meanwhile; false, with nothing laid out, when stop was
    // set by one of them.
    bool layOut(const bool& stop);

    QString m_bodyHtml;
    QString m_headerHtml;
    QString m_footerHtml;
    QString m_title;
    QHash<QString, QImage> m_images;
    QPageLayout m_layout;
    QFont m_font;
    std::unique_ptr<QTextDocument> m_body;
    // The height that the tallest header and footer take on a page.
    qreal m_headerHeight = 0;
    qreal m_footerHeight = 0;
    mutable QImage m_metrics;
};

// The report layer: runs a report template of our own format (UTF-8 XML, see reports/README.txt in the
// program folder) with named text parameters and named item models. Its queries run as read-only SELECTs
// inside a read-only transaction, every value bound, on a connection cloned from the named one on a
// thread of their own: each within a time limit the server enforces and returning at most a cap of rows.
class ReportEngine {
    Q_DECLARE_TR_FUNCTIONS(ReportEngine)
public:
    // The rows one query of a template may return; a report cut there says so on its first page.
    static constexpr int DefaultRowLimit = 20000;
    // The seconds one query of a template may take.
    static constexpr double DefaultTimeLimit = 30;

    ReportEngine();
    ~ReportEngine();

    void setRowLimit(int rows) { m_rowLimit = rows; }
    int rowLimit() const { return m_rowLimit; }
    void setTimeLimit(double seconds) { m_timeLimit = seconds; }
    double timeLimit() const { return m_timeLimit; }

    // Starts a run afresh: parameters and the error go, item models stay.
    void reset();
    void setReportFile(const QString& path);
    QString reportFile() const { return m_file; }
    void setConnectionName(const QString& name) { m_connection = name; }
    // Sets one parameter; a later call with the same name replaces the value.
    void addParameter(const QString& name, const QString& value);
    const QMap<QString, QString>& parameters() const { return m_parameters; }
    // A model the templates name; the caller keeps it (a model deleted meanwhile is simply gone).
    void addItemModel(QAbstractItemModel* model, const QString& name);

    // Runs the template of the file; false on an error (hasError, lastErrorMsg). While the queries run and
    // the pages are laid out, the calling thread handles its events.
    bool runReport();
    // Runs the given template text (its errors name lines of that text).
    bool runText(const QString& text);
    // Stops the run in progress (called from an event handled while it waits): it fails as stopped.
    void cancel();
    bool hasError() const { return !m_error.isEmpty(); }
    // Whether the last run failed because it was stopped (not for a fault of its template).
    bool stopped() const { return m_stopped; }
    QString lastErrorMsg() const { return m_error; }
    // The output of the last successful run, or null. A new run drops it from the engine.
    const ReportOutput* output() const { return m_output.get(); }
    // The same, shared: whoever shows it keeps it after the engine has dropped it.
    std::shared_ptr<const ReportOutput> sharedOutput() const { return m_output; }
    // The number of statements the last run sent to the database.
    int queryCount() const { return m_queryCount; }
    // Whether a run is laying its pages out now (its caller's events handled meanwhile).
    bool layingOut() const { return m_layingOut; }

    // Checks a template's form without running it; the errors, each naming its line, or empty.
    static QStringList checkTemplate(const QString& text);

private:
    struct Run;
    bool fail(const QString& message);

    QString m_file;
    QString m_connection = QStringLiteral("quarn");
    QMap<QString, QString> m_parameters;
    QMap<QString, QPointer<QAbstractItemModel>> m_models;
    QString m_error;
    std::shared_ptr<const ReportOutput> m_output;
    int m_queryCount = 0;
    int m_rowLimit = DefaultRowLimit;
    double m_timeLimit = DefaultTimeLimit;
    ReportFetch* m_fetch = nullptr;
    bool m_cancelled = false;
    bool m_stopped = false;
    bool m_layingOut = false;
};
