#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPageLayout>
#include <QPicture>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;
class QThread;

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
    // Lays the body out and records its pages, on the run's own thread; false, with nothing laid out, when
    // stop was set meanwhile. The text and its fonts stay on that thread: what leaves it are the recorded
    // pages, which name their fonts and are drawn with the fonts of the thread that paints them.
    bool layOut(const std::atomic<bool>& stop);

    QString m_bodyHtml;
    QString m_headerHtml;
    QString m_footerHtml;
    QString m_title;
    QHash<QString, QImage> m_images;
    QPageLayout m_layout;
    QFont m_font;
    // The body's pages, each as drawn at the top-left of its own page.
    QList<QPicture> m_pages;
    qreal m_bodyHeight = 0;
    QString m_plainText;
    // The height that the tallest header and footer take on a page.
    qreal m_headerHeight = 0;
    qreal m_footerHeight = 0;
    mutable QImage m_metrics;
};

// The report layer: runs a report template of our own format (UTF-8 XML, see reports/README.txt in the
// program folder) with named text parameters and named item models. Its queries run as read-only SELECTs
// inside a read-only transaction, every value bound, on a connection cloned from the named one: each within
// a time limit the server enforces and returning at most a cap of rows. The whole run (the queries, the
// document and its pages) goes on a thread of its own; the calling thread only copies the item models at
// the start and takes the pages at the end, so that a window that runs a report keeps answering.
class ReportEngine : public QObject {
    Q_OBJECT
public:
    // The steps of a run, in order, as its thread begins each.
    enum class Phase { Fetching, Building, LayingOut };

    // The rows one query of a template may return; a report cut there says so on its first page.
    static constexpr int DefaultRowLimit = 20000;
    // The seconds one query of a template may take.
    static constexpr double DefaultTimeLimit = 30;

    ReportEngine();
    ~ReportEngine() override;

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

    // Runs the template of the file and waits for it (for callers without a window); false on an error
    // (hasError, lastErrorMsg).
    bool runReport();
    // Runs the given template text and waits for it (its errors name lines of that text).
    bool runText(const QString& text);
    // Starts a run of the template of the file, or of the text, and returns at once; finished() says when it
    // has ended. A run still going is dropped first, without a signal.
    void startReport();
    void startText(const QString& text);
    bool isRunning() const { return m_job != nullptr; }
    // Stops the run in progress: from the engine's thread it ends at once as stopped (finished() comes before
    // this returns); from the run's own thread (a phase hook) it ends as stopped when that thread next looks.
    void cancel();
    // Called on the run's thread as it begins each phase (null: none). Lets a caller act at a known point.
    void setPhaseHook(std::function<void(Phase)> hook) { m_hook = std::move(hook); }
    // The longest stretch, in milliseconds of this thread's processor time, that the last run held the
    // calling thread at once.
    double longestSlice() const { return m_longestSlice; }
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

    // Checks a template's form without running it; the errors, each naming its line, or empty.
    static QStringList checkTemplate(const QString& text);

signals:
    // A run started by startReport() or startText() has ended, well or not.
    void finished();

private:
    struct Run;
    struct Job;
    bool fail(const QString& message);
    // Starts a run of the file, or when it is null of the text.
    void start(const QString& file, const QString& text);
    // Takes what the job's thread left, when the job is still the engine's run.
    void take(std::shared_ptr<Job> job);
    void waitForRun();

    QString m_file;
    QString m_connection = QStringLiteral("quarn");
    QMap<QString, QString> m_parameters;
    QMap<QString, QPointer<QAbstractItemModel>> m_models;
    QString m_error;
    std::shared_ptr<const ReportOutput> m_output;
    int m_queryCount = 0;
    int m_rowLimit = DefaultRowLimit;
    double m_timeLimit = DefaultTimeLimit;
    bool m_stopped = false;
    std::function<void(Phase)> m_hook;
    std::shared_ptr<Job> m_job;
    QPointer<QThread> m_thread;
    // Threads of runs dropped before their end: waited for when the engine goes.
    QList<QPointer<QThread>> m_threads;
    double m_longestSlice = 0;
};
