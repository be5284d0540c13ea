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
    int copies = 1;
    QString pages; // "2-2,4"; empty: every page
    QString sides; // one-sided, two-sided-long-edge, two-sided-short-edge
    bool color = true;
    bool collate = true;
};
Choices choicesOf(const QPrinter& printer);
// The spooler's "sides" of a duplex mode.
QString sidesOf(int duplexMode);
// The spooler's arguments for a PDF file: queue, copies, pages, sides, colour and collation.
QStringList lpArguments(const Choices& choices, const QString& path);
// Sends a PDF file to the printer's spooler queue as chosen on the printer.
bool spool(const QPrinter& printer, const QString& path, QString* error);
// The PDF onto the printer as set up; false with the reason when it did not get there.
bool printPdf(QPrinter* printer, const QByteArray& pdf, QString* error);
}
