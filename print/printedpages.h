#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QPageRanges;

// Which orders a printout of some of its pages carried: a print of pages 2-2 of a three-order confirmation
// counts the one order on page 2, not all three.
namespace PrintedPages {
// The text of each page of a PDF; empty when it cannot be read.
QStringList pageTexts(const QByteArray& pdf);
// The orders whose pages are among the printed ones (page numbers from 1). An order belongs to the pages
// that show its code, and to the pages after them that show no code at all (its continuation). When no page
// shows any code the pages cannot tell, and every order counts.
QList<int> orders(
    const QStringList& pageTexts, const QList<QPair<int, QString>>& orderCodes, const QList<int>& printedPages);
// The links of a PDF, each with the page it stands on (from 1), page by page; empty when it cannot be read.
QList<QPair<int, QString>> links(const QByteArray& pdf);
// The ids that the links "quarn-mark:id" of a mapped PDF (VelReportView::mappedPdf) stand for on the printed
// pages, each once, in the order they stand; anyMarked tells whether any page carries such a link at all.
QList<int> markedIds(const QList<QPair<int, QString>>& links, const QList<int>& printedPages, bool* anyMarked);
// The page numbers of the ranges within a document of that many pages; all pages for empty ranges.
QList<int> pagesOf(const QPageRanges& ranges, int pageCount);
}
