#pragma once

#include <QString>
#include <QStringList>

// Fax pictures live in the program folder's "fax" folder as fax-ready TIFF files (ITU-T T.4 one-dimensional
// coding, 1728 pixels wide, 204 x 196 dpi), named by a base name plus ".tiff". The message store records the
// base name only.

// The fax folder (created when missing).
QString faxFolder();
// Whether name can be a stored base name: letters, digits, '-' and '_' only, so that it never leaves the folder.
bool isFaxBaseName(const QString& name);
// A new file in the fax folder, created empty so that no other fax takes its name: the local time as
// "yyyyddMMHHmmss", a '-' and eight random hex digits, then ".tiff". Empty when the folder cannot be written.
QString newFaxTiffPath();
// The local path of a stored base name; empty when name is not a base name.
QString faxFilePath(const QString& name);
// The base name of a path in the fax folder.
QString faxBaseName(const QString& path);

// What a TIFF file holds, as far as the fax engine cares.
struct FaxTiffInfo {
    bool valid = false; // every page T.4 coded and of fax width
    int pages = 0;
    int width = 0; // of the first page
    int compression = 0; // of the first page
};
FaxTiffInfo inspectFaxTiff(const QString& path);

// Converts a PDF into a fax-ready TIFF at destination with Ghostscript (its own SAFER mode, a private working
// folder, a time limit). False with the reason in error when Ghostscript is missing, fails, runs too long or
// gives no valid fax file; destination is then not created.
// A printout handed to the fax module lies in the program's scratch folder (tmp/); once a fax is made of it,
// or the user cancelled, nobody needs it. Files elsewhere are the user's and stay.
void removeScratchPrintout(const QString& path);

bool convertPdfForFax(const QString& pdfPath, const QString& destination, QString* error = nullptr);
// Makes any supported file (PDF, picture, TIFF) fax-ready as the new file destination: a valid fax TIFF is
// copied, a PDF converted, a picture (every page of a TIFF) laid on A4 pages and converted.
bool makeFaxFile(const QString& source, const QString& destination, QString* error = nullptr);
// Makes source fax-ready as a new file of the fax folder and returns its base name; empty (nothing left in the
// folder) on failure.
QString convertToFaxTiff(const QString& source, QString* error = nullptr);

// A picture to fax with its texts.
struct FaxJob {
    QStringList texts;
    QString text;
    QString filePath;
    // The file's name without folder and suffix.
    QString baseName() const;
};
// The job's picture made fax-ready as a new file of the fax folder, as convertToFaxTiff does.
QString makeFaxFile(const FaxJob& job, QString* error = nullptr);

// The Ghostscript program the conversions run: "gs" from the PATH unless set (tests point it elsewhere).
QString ghostscriptProgram();
void setGhostscriptProgram(const QString& program);
// The time a conversion may take, in milliseconds.
int faxConversionTimeout();
void setFaxConversionTimeout(int ms);
