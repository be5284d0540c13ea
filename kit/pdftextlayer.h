#pragma once

#include <QByteArray>
#include <QString>

// The text layer of the PDF files Qt's PDF engine writes. The engine tells a reader which character each glyph
// stands for by the lowest code point the font maps to that glyph, so a Chinese font whose radicals share the
// glyphs of whole characters has "门" read back as the radical "⻔", and the space as a tab. These helpers mend
// those maps so that a saved or faxed document can be searched for what its pages show.
namespace PdfTextLayer {
// The document with every character map mended; the bytes unchanged when they are not laid out as the engine
// writes them.
QByteArray mend(const QByteArray& pdf);
// The character a reader should see for a code point taken from a glyph's lowest mapping.
uint readableCodePoint(uint codePoint);
// Mends the file in place; false when it cannot be read or written.
bool mendFile(const QString& path);
}
