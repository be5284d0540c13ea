#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPrinter;
class QTemporaryFile;

// Printing a finished PDF: into the printer's file when it prints to a PDF file, else through the system's print
// spooler (`lp`) from a private temporary file, with the choices of the print dialog.
namespace PrintSpool {
// Writes the bytes into a file readable by its owner only; false unless all of them are there.
bool writePrivate(QTemporaryFile& file, const QByteArray& bytes);
// Whether the printer writes a PDF file; any other goes through the spooler (a printer without a queue of
// its own to the default queue).
bool printsToFile(const QPrinter& printer);
// What the print dialog chose, as the spooler takes it.
struct Choices {
    QString printer; // empty: the default queue
    QString title; // the job's name in the queue (the printer's document name); empty: the spooler's own
    int copies = 1;
    QString pages; // "2-2,4"; empty: every page
    QString sides; // one-sided, two-sided-long-edge, two-sided-short-edge
    bool color = true;
    bool collate = true;
    // The job options of the dialog's printer properties (billing, priority, banners, pages per sheet
    // and the like), as name and value one after the other.
    QStringList options;
};
Choices choicesOf(const QPrinter& printer);
// The spooler's "sides" of a duplex mode.
QString sidesOf(int duplexMode);
// The spooler's arguments for a PDF file: queue, title, copies, pages, sides, colour, collation and the
// dialog's job options.
QStringList lpArguments(const Choices& choices, const QString& path);
// Sends a PDF file to the printer's spooler queue as chosen on the printer.
bool spool(const QPrinter& printer, const QString& path, QString* error);
// The PDF holding the copies: the whole document again for each collated copy, else each page as often in a row.
// A file has no print system to make them. Empty, with the reason, when the pages cannot be put together.
QByteArray withCopies(const QByteArray& pdf, int copies, bool collate, QString* error);
// The PDF onto the printer as set up: into its file with the copies asked for, else to the spooler, which makes
// them; false with the reason when it did not get there.
bool printPdf(QPrinter* printer, const QByteArray& pdf, QString* error);
}
