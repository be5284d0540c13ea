#include "velreportview.h"

#include "excelhelper.h"
#include "localsetting.h"
#include "printpictures.h"
#include "veleditor.h"
#include "xinfodlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

VelReportView::VelReportView(QWidget* parent)
    : QWebEngineView(parent)
{
    // What a template or a stored text carries is shown and printed, never run.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    connect(page(), &QWebEnginePage::loadFinished, this, &VelReportView::applyPageState);
    // The engine adds the page's drawing surface (a child drawn into a texture) once the page is first used. Used
    // here, the surface is there before the view's window is made, and the window is made for it at once; used
    // first when shown, a window already on the screen is torn down and made anew around it.
    page()->runJavaScript(QString(), QWebEngineScript::ApplicationWorld);
    createActions();
}

void VelReportView::createActions()
{
    actionPageBreak = new QAction(tr("此处分页(&B)"), this);
    connect(actionPageBreak, &QAction::triggered, this, &VelReportView::pageBreak);
    actionSource = new QAction(tr("源代码"), this);
    connect(actionSource, &QAction::triggered, this, &VelReportView::viewSource);
    actionExcel = new QAction(QIcon(QStringLiteral(":/image/excel.png")), tr("(导出Excel"), this);
    connect(actionExcel, &QAction::triggered, this, &VelReportView::toExcel);
}

void VelReportView::pageBreak()
{
    // Pages break where the form's template puts its breaks; the command is offered in no menu.
}

void VelReportView::applyPageState()
{
    page()->runJavaScript(
        QStringLiteral("document.designMode = 'on'; if (document.body) document.body.style.zoom = '%1';").arg(m_zoom),
        QWebEngineScript::ApplicationWorld);
}

namespace {
// The engine takes a page's text as a data URL of the percent-encoded bytes and refuses one longer than 2 MiB:
// with markup and Chinese text that is a page of about 1 MB, not 2.
constexpr qsizetype maxDataUrl = 2 * 1024 * 1024;

// The page for a file of its own: marked UTF-8, and relative links resolving in base. The base goes after the
// doctype: ahead of it the page would be laid out in quirks mode, unlike the same page loaded directly.
QByteArray pageFile(const QByteArray& bytes, const QUrl& base)
{
    const QByteArray bom("\xEF\xBB\xBF");
    qsizetype start = bytes.startsWith(bom) ? bom.size() : 0;
    while (start < bytes.size() && QChar::isSpace(uchar(bytes.at(start))))
        ++start;
    qsizetype at = 0;
    if (bytes.mid(start, 9).compare("<!doctype", Qt::CaseInsensitive) == 0) {
        const qsizetype end = bytes.indexOf('>', start);
        if (end >= 0)
            at = end + 1;
    }
    return bom + bytes.left(at) + "<base href=\"" + base.toEncoded() + "\">" + bytes.mid(at);
}
} // namespace

bool VelReportView::showPage(const QString& html, const QString& baseDir)
{
    bool loaded = false;
    QEventLoop loop;
    const auto done = connect(page(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    const QUrl base = QUrl::fromLocalFile(baseDir + QLatin1Char('/'));
    // A page too long for the engine's data URL is loaded from a file of its own.
    const QString shown = PrintPictures::fitted(html, baseDir);
    const QByteArray bytes = shown.toUtf8();
    // Encoding never shortens a page: one too long as it is goes to a file without being encoded to tell.
    if (bytes.size() + 64 < maxDataUrl && bytes.toPercentEncoding().size() + 64 < maxDataUrl) {
        m_largePage.reset();
        setHtml(shown, base);
    } else {
        m_largePage.reset(new QTemporaryFile(QDir::tempPath() + QStringLiteral("/quarn_page_XXXXXX.html")));
        if (!m_largePage->open()) {
            disconnect(done);
            return false;
        }
        const QByteArray text = pageFile(bytes, base);
        const bool written = m_largePage->write(text) == text.size() && m_largePage->flush();
        m_largePage->close();
        if (!written) {
            disconnect(done);
            return false;
        }
        load(QUrl::fromLocalFile(m_largePage->fileName()));
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(done);
    // The editing mode and the zoom are set by a script of ours once the page is there; wait for it so the
    // page is complete for whoever reads or prints it next.
    QEventLoop ready;
    page()->runJavaScript(
        QStringLiteral("1"), QWebEngineScript::ApplicationWorld, [&](const QVariant&) { ready.quit(); });
    ready.exec(QEventLoop::ExcludeUserInputEvents);
    return loaded;
}

QString VelReportView::currentHtml()
{
    QString html;
    QEventLoop loop;
    page()->toHtml([&](const QString& text) {
        html = text;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return html;
}

void VelReportView::setPrintZoom(double factor)
{
    m_zoom = factor > 0 ? factor : 1.0;
    applyPageState();
}

QByteArray VelReportView::pdf(const QPageLayout& layout)
{
    // The page engine never answers for a layout without a page size: such a layout prints on A4.
    const QPageLayout sheet = layout.isValid() && layout.pageSize().isValid()
        ? layout
        : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    // The answer may come after this function gave up waiting, so what it writes into outlives the call.
    struct Answer {
        QByteArray data;
        QEventLoop loop;
    };
    auto answer = QSharedPointer<Answer>::create();
    page()->printToPdf(
        [answer](const QByteArray& bytes) {
            answer->data = bytes;
            answer->loop.quit();
        },
        sheet);
    // An engine that never answers must not hang the console: the caller reports the empty result.
    QTimer::singleShot(pdfTimeoutMs, &answer->loop, &QEventLoop::quit);
    answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer->data;
}

void VelReportView::runScript(const QString& script)
{
    QEventLoop done;
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant&) { done.quit(); });
    done.exec(QEventLoop::ExcludeUserInputEvents);
}

QByteArray VelReportView::mappedPdf(const QPageLayout& layout, const QString& attribute)
{
    // A link around each text of an element takes no room and draws nothing, and the engine writes it into the
    // PDF on the pages where that text stands. Texts, not boxes: a box whose top (a border, a margin) lies at the
    // foot of a page would stand on that page though none of its contents does. A text belongs to the innermost
    // element that names a line.
    const QString attributeLiteral
        = QString::fromUtf8(QJsonDocument(QJsonArray { attribute }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    runScript(QStringLiteral(
        "(function () {"
        "  var named = '[' + %1 + ']';"
        "  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
        "  var texts = [];"
        "  while (walker.nextNode()) {"
        "    var t = walker.currentNode;"
        "    if (/\\S/.test(t.nodeValue) && t.parentElement && t.parentElement.closest(named)"
        "        && !t.parentElement.closest('script,style,title,textarea,select'))"
        "      texts.push(t);"
        "  }"
        "  texts.forEach(function (t) {"
        "    var link = document.createElement('a');"
        "    link.className = 'quarn-page-mark';"
        "    link.href = 'quarn-mark:' + encodeURIComponent(t.parentElement.closest(named).getAttribute(%1));"
        "    link.style.cssText = 'color:inherit;text-decoration:inherit;cursor:inherit';"
        "    t.parentNode.insertBefore(link, t);"
        "    link.appendChild(t);"
        "  });"
        "})();")
                  .arg(attributeLiteral));
    const QByteArray bytes = pdf(layout);
    runScript(QStringLiteral("document.querySelectorAll('a.quarn-page-mark').forEach(function (link) {"
                             "  while (link.firstChild) link.parentNode.insertBefore(link.firstChild, link);"
                             "  link.parentNode.removeChild(link);"
                             "});"));
    return bytes;
}

bool VelReportView::exportHtml(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = currentHtml().toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

void VelReportView::viewSource()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("查看源代码"));
    auto* editor = new VelEditor(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(editor);
    editor->setPlainText(currentHtml());
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMinMaxButtonsHint);
    dialog.exec();
}

void VelReportView::toExcel()
{
    const QString name = ExcelHelper::askExportFile(this, tr("导出到Excel"), LocalSetting::getLastLocation());
    if (name.isEmpty())
        return;
    if (!exportHtml(name))
        XInfoDlg::information(this, tr("导出到Excel"), tr("无法写入文件 %1").arg(name));
    LocalSetting::setLastLocation(name);
}

void VelReportView::contextMenuEvent(QContextMenuEvent* event)
{
    QPointer<QMenu> menu = new QMenu(this);
    menu->addAction(actionExcel);
    menu->addAction(actionSource);
    menu->exec(event->globalPos());
    delete menu;
}
