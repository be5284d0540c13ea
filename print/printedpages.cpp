#include "printedpages.h"

#include <QDir>
#include <QPageRanges>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

namespace {
// What a poppler tool prints about the PDF, which takes the place of "%pdf" among the arguments; empty when it
// cannot be run on it.
QByteArray popplerReads(const QString& tool, QStringList arguments, const QByteArray& pdf)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quarn_pages_XXXXXX.pdf"));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return {};
    arguments.replaceInStrings(QStringLiteral("%pdf"), file.fileName());
    QProcess reader;
    reader.start(tool, arguments);
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(tool), qPrintable(reader.errorString()));
        return {};
    }
    return reader.readAllStandardOutput();
}

const QLatin1String markScheme("quarn-mark:");
}

QStringList PrintedPages::pageTexts(const QByteArray& pdf)
{
    // Poppler reads the text layer as a searching user's reader does; the toolkit's own PDF reader turns some
    // ideographs into radicals and drops digits of codes.
    const QByteArray text = popplerReads(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("%pdf"), QStringLiteral("-") }, pdf);
    // A form feed ends every page.
    QStringList pages = QString::fromUtf8(text).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<QPair<int, QString>> PrintedPages::links(const QByteArray& pdf)
{
    // One line a link under a heading: its page, where it was found, and its address.
    const QStringList lines = QString::fromUtf8(
        popplerReads(QStringLiteral("pdfinfo"), { QStringLiteral("-url"), QStringLiteral("%pdf") }, pdf))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<QPair<int, QString>> found;
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        bool isPage = false;
        const int page = fields.value(0).toInt(&isPage);
        if (isPage && fields.size() >= 3)
            found.append({ page, fields.at(2) });
    }
    return found;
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

QList<int> PrintedPages::markedIds(
    const QList<QPair<int, QString>>& links, const QList<int>& printedPages, bool* anyMarked)
{
    QList<int> ids;
    *anyMarked = false;
    for (const auto& [page, address] : links) {
        if (!address.startsWith(markScheme))
            continue;
        bool isId = false;
        const int id = QStringView(address).mid(markScheme.size()).toInt(&isId);
        if (!isId)
            continue;
        *anyMarked = true;
        if (printedPages.contains(page) && !ids.contains(id))
            ids << id;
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
