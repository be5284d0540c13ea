#include "printedpages.h"

#include <QDir>
#include <QPageRanges>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

QStringList PrintedPages::pageTexts(const QByteArray& pdf)
{
    // Poppler reads the text layer as a searching user's reader does; the toolkit's own PDF reader turns some
    // ideographs into radicals and drops digits of codes.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quarn_pages_XXXXXX.pdf"));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return {};
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), file.fileName(), QStringLiteral("-") });
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        qWarning("pdftotext: %s", qPrintable(reader.errorString()));
        return {};
    }
    // A form feed ends every page.
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<int> PrintedPages::orders(
    const QStringList& pageTexts, const QList<QPair<int, QString>>& orderCodes, const QList<int>& printedPages)
{
    // Each page's orders in the order their codes stand on it. A code is a whole word: "D1" is not in "D10".
    QList<QList<int>> onPage(pageTexts.size());
    bool anyCode = false;
    for (int page = 0; page < pageTexts.size(); ++page) {
        QList<QPair<qsizetype, int>> found;
        for (const auto& [order, code] : orderCodes) {
            if (code.trimmed().isEmpty())
                continue;
            const QRegularExpression word(
                QStringLiteral("(?<![0-9A-Za-z])%1(?![0-9A-Za-z])").arg(QRegularExpression::escape(code.trimmed())));
            const QRegularExpressionMatch m = word.match(pageTexts.at(page));
            if (m.hasMatch())
                found.append({ m.capturedStart(), order });
        }
        std::sort(found.begin(), found.end());
        for (const auto& f : found)
            onPage[page] << f.second;
        anyCode = anyCode || !found.isEmpty();
    }
    QList<int> all;
    for (const auto& oc : orderCodes)
        if (!all.contains(oc.first))
            all << oc.first;
    if (!anyCode)
        return printedPages.isEmpty() ? QList<int>() : all;

    const QSet<int> printed(printedPages.cbegin(), printedPages.cend());
    QSet<int> counted;
    int carried = -1;
    for (int page = 0; page < pageTexts.size(); ++page) {
        const bool out = printed.contains(page + 1);
        if (onPage.at(page).isEmpty()) {
            if (out && carried >= 0)
                counted.insert(carried);
            continue;
        }
        if (out)
            for (int order : onPage.at(page))
                counted.insert(order);
        carried = onPage.at(page).last();
    }
    QList<int> result;
    for (int order : all)
        if (counted.contains(order))
            result << order;
    return result;
}

QList<int> PrintedPages::markedIds(const QStringList& pageTexts, const QList<int>& printedPages, bool* anyMarked)
{
    static const QRegularExpression mark(QStringLiteral("\\[\\[(\\d+)\\]\\]"));
    QList<int> ids;
    *anyMarked = false;
    for (int page = 0; page < pageTexts.size(); ++page) {
        QRegularExpressionMatchIterator it = mark.globalMatch(pageTexts.at(page));
        while (it.hasNext()) {
            const int id = it.next().captured(1).toInt();
            *anyMarked = true;
            if (printedPages.contains(page + 1) && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

QList<int> PrintedPages::pagesOf(const QPageRanges& ranges, int pageCount)
{
    QList<int> pages;
    for (int page = 1; page <= pageCount; ++page)
        if (ranges.isEmpty() || ranges.contains(page))
            pages << page;
    return pages;
}
