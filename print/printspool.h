#pragma once

#include <QByteArray>
#include <QString>

class QPrinter;
class QTemporaryFile;

// Printing a finished PDF: into the printer's file when it prints to PDF, else through the system's print
// spooler (`lp`) from a private temporary file.
namespace PrintSpool {
// Writes the bytes into a file readable by its owner only; false unless all of them are there.
bool writePrivate(QTemporaryFile& file, const QByteArray& bytes);
// Sends a PDF file to a printer of the spooler (the default one for an empty name) with the copies chosen.
bool spool(const QString& printer, int copies, const QString& path, QString* error);
// The PDF onto the printer as set up; false with the reason when it did not get there.
bool printPdf(QPrinter* printer, const QByteArray& pdf, QString* error);
}
