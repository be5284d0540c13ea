/*
 * Rewrites the glyph-to-text maps inside a finished PDF without touching the page contents. The
 * file is cut into its objects, the maps that fonts refer to are parsed, their text is passed
 * through a table of radicals built from the installed fonts, and they are written out again.
 * Since a new map can differ in length, the objects after it move, so the cross-reference table is
 * rebuilt from the new offsets. Whatever does not match the expected layout is left as it was.
 */
#include "pdftextlayer.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Radicals a Chinese font draws with the glyph of a whole character, mapped to that character. Taken from the
// fonts the program writes its documents with, so the reading follows the glyph that was drawn (the Kangxi
// radical "⼾" is drawn as "户" there, not as its decomposition "戶").
const QHash<uint, uint>& radicals()
{
    // Built once, on first use, by looking up some twenty thousand characters per font; it needs a
    // running GUI application, as raw fonts do.
    static const QHash<uint, uint> table = [] {
        QHash<uint, uint> map;
        for (const char* family : { "Noto Sans CJK SC", "Noto Serif CJK SC" }) {
            const QRawFont font = QRawFont::fromFont(QFont(QLatin1String(family)));
            if (!font.isValid())
                continue;
            QHash<quint32, uint> byGlyph;
            // Code points go upwards and the first to claim a glyph keeps it, so a glyph shared by
            // several characters stands for the lowest. Glyph 0 means the font lacks the
            // character.
            for (uint u = 0x4E00; u <= 0x9FFF; ++u) {
                const QChar c(u);
                quint32 glyph = 0;
                int count = 1;
                if (font.glyphIndexesForChars(&c, 1, &glyph, &count) && glyph && !byGlyph.contains(glyph))
                    byGlyph.insert(glyph, u);
            }
            for (uint r = 0x2E80; r <= 0x2FDF; ++r) {
                const QChar c(r);
                quint32 glyph = 0;
                // The call writes the number of glyphs back through this, so it is set anew for
                // each character.
                int count = 1;
                // A radical already mapped by the first font is not overridden by the second.
                if (!map.contains(r) && font.glyphIndexesForChars(&c, 1, &glyph, &count) && byGlyph.contains(glyph))
                    map.insert(r, byGlyph.value(glyph));
            }
        }
        return map;
    }();
    return table;
}

// Four upper-case digits for each UTF-16 unit, as a character map spells its text: "A" gives
// "0041", and a character beyond the basic plane gives eight digits.
QString hex(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

// The reverse of hex: each four digits become one UTF-16 unit, so a surrogate pair comes back as
// two units that form one character.
QString fromHex(const QByteArray& digits)
{
    QString out;
    for (int i = 0; i + 4 <= digits.size(); i += 4)
        out += QChar(ushort(digits.mid(i, 4).toUInt(nullptr, 16)));
    return out;
}

// Works on whole code points, because a surrogate half looked up alone would never be found;
// results beyond the basic plane are split into a pair again.
QString readable(const QString& text)
{
    const QList<uint> codes = text.toUcs4();
    QString out;
    for (uint code : codes) {
        const uint mended = PdfTextLayer::readableCodePoint(code);
        if (QChar::requiresSurrogates(mended)) {
            out += QChar(QChar::highSurrogate(mended));
            out += QChar(QChar::lowSurrogate(mended));
        } else {
            out += QChar(char16_t(mended));
        }
    }
    return out;
}

// The glyph-to-text map of one character map stream; false when it holds something else.
bool parseCMap(const QByteArray& cmap, QMap<uint, QString>* map)
{
    // Captures the first code, the last code, and then either a single target (group 4) or the
    // inside of a bracketed list (group 5).
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    if (!text.contains(QLatin1String("begincmap")))
        return false;
    qsizetype from = 0;
    for (;;) {
        const qsizetype ranges = text.indexOf(QLatin1String("beginbfrange"), from);
        const qsizetype chars = text.indexOf(QLatin1String("beginbfchar"), from);
        if (ranges < 0 && chars < 0)
            return true;
        // Takes whichever block comes first, so that when a code is mapped twice the later entry
        // in the stream wins. Pairs outside these blocks, such as the code space range, are never
        // read as mappings.
        const bool isRange = ranges >= 0 && (chars < 0 || ranges < chars);
        const qsizetype start = isRange ? ranges : chars;
        const qsizetype end = text.indexOf(isRange ? QLatin1String("endbfrange") : QLatin1String("endbfchar"), start);
        if (end < 0)
            return false;
        const QString block = text.mid(start, end - start);
        if (isRange) {
            for (auto it = range.globalMatch(block); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const uint first = m.captured(1).toUInt(nullptr, 16);
                const uint last = m.captured(2).toUInt(nullptr, 16);
                // A reversed or overlong range marks the stream as unreadable, which also bounds
                // the loop below.
                if (last < first || last - first > 0xFFFF)
                    return false;
                if (!m.captured(4).isEmpty()) {
                    const QString base = fromHex(m.captured(4).toLatin1());
                    for (uint code = first; code <= last; ++code) {
                        QString dest = base;
                        // Only the last unit counts up along the range: <0005> <0007> <4E00> maps
                        // 5 to U+4E00, 6 to U+4E01 and 7 to U+4E02.
                        if (!dest.isEmpty())
                            dest[dest.size() - 1] = QChar(ushort(dest.back().unicode() + (code - first)));
                        map->insert(code, dest);
                    }
                } else {
                    uint code = first;
                    // The list gives one target per code; it stops at whichever runs out first,
                    // the items or the range.
                    for (auto items = item.globalMatch(m.captured(5)); items.hasNext() && code <= last; ++code)
                        map->insert(code, fromHex(items.next().captured(1).toLatin1()));
                }
            }
        } else {
            for (auto it = single.globalMatch(block); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                map->insert(m.captured(1).toUInt(nullptr, 16), fromHex(m.captured(2).toLatin1()));
            }
        }
        from = end + 1;
    }
}

// Writes each mapping as a single entry, even those that came from a range, since mended targets
// need no longer be consecutive.
QByteArray writeCMap(const QMap<uint, QString>& map)
{
    QString out = QStringLiteral("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                 "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                                 "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    // A block holds at most 100 entries.
    const QList<uint> codes = map.keys();
    for (qsizetype i = 0; i < codes.size(); i += 100) {
        // 250 entries make blocks of 100, 100 and 50; the count announced must match the lines
        // that follow.
        const qsizetype n = qMin<qsizetype>(100, codes.size() - i);
        out += QStringLiteral("%1 beginbfchar\n").arg(n);
        for (qsizetype k = i; k < i + n; ++k)
            out += QStringLiteral("<%1> <%2>\n")
                       .arg(codes.at(k), 4, 16, QLatin1Char('0'))
                       .toUpper()
                       .arg(hex(map.value(codes.at(k))));
        out += QStringLiteral("endbfchar\n");
    }
    out += QStringLiteral("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    return out.toLatin1();
}

struct PdfObject {
    int number;
    QByteArray text;
};
}

// Tries the fonts' own table first, then Unicode's decomposition, and otherwise returns the code
// point unchanged. Zero is passed through.
uint PdfTextLayer::readableCodePoint(uint codePoint)
{
    // The glyph of a tab or another control character is the space's.
    if (codePoint > 0 && codePoint < 0x20)
        return 0x20;
    if (codePoint >= 0x2E80 && codePoint <= 0x2FDF) {
        const auto found = radicals().constFind(codePoint);
        if (found != radicals().cend())
            return found.value();
        const QString decomposed = QChar::decomposition(codePoint);
        // A decomposition into several units cannot be returned as one code point, so it is not
        // used.
        if (decomposed.size() == 1)
            return decomposed.at(0).unicode();
    }
    return codePoint;
}

// Each early return hands back the input itself, which mendFile relies on to tell that there is
// nothing to write.
QByteArray PdfTextLayer::mend(const QByteArray& pdf)
{
    static const QRegularExpression objectStart(QStringLiteral("(?:^|\\n)(\\d+) 0 obj\\n"));
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    // Matches only a stream whose dictionary holds nothing but its length, so a compressed stream,
    // which would name a filter, is passed over.
    static const QRegularExpression plainStream(QStringLiteral("^(\\d+) 0 obj\\n<< /Length (\\d+) >>\\nstream\\n"));
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    const qsizetype trailer = pdf.indexOf("\ntrailer\n", xref);
    if (!pdf.startsWith("%PDF-") || xref < 0 || trailer < 0)
        return pdf;
    // Latin-1 gives one character per byte, so positions found in this text are also byte offsets
    // into the PDF. The newline before the table is kept for the last object.
    const QString text = QString::fromLatin1(pdf.constData(), xref + 1);

    // The objects in the order they stand; the header before the first.
    QList<PdfObject> objects;
    QList<qsizetype> starts;
    for (auto it = objectStart.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype at = m.capturedStart(1);
        starts << at;
        objects.append({ m.captured(1).toInt(), QByteArray() });
    }
    if (objects.isEmpty())
        return pdf;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // An object runs up to the start of the next one, or to the cross-reference table for the
        // last, so joining them all gives back the same bytes.
        const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : xref + 1;
        objects[i].text = pdf.mid(starts.at(i), end - starts.at(i));
    }
    QSet<int> maps;
    for (auto it = toUnicode.globalMatch(text); it.hasNext();)
        maps.insert(it.next().captured(1).toInt());
    bool changed = false;
    for (PdfObject& object : objects) {
        if (!maps.contains(object.number))
            continue;
        const QRegularExpressionMatch m = plainStream.match(QString::fromLatin1(object.text.left(80)));
        if (!m.hasMatch())
            continue;
        const qsizetype dataStart = m.capturedLength(0);
        const qsizetype length = m.captured(2).toLongLong();
        if (dataStart + length > object.text.size())
            continue;
        QMap<uint, QString> map;
        if (!parseCMap(object.text.mid(dataStart, length), &map))
            continue;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.key() != 0)
                it.value() = readable(it.value());
        const QByteArray cmap = writeCMap(map);
        // Holds what follows the stream data, the end markers of the stream and the object, which
        // must be put back after the new data.
        const QByteArray rest = object.text.mid(dataStart + length);
        object.text = QByteArray::number(object.number) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size())
            + " >>\nstream\n" + cmap + rest;
        changed = true;
    }
    if (!changed)
        return pdf;

    // The cross-reference table again, at the objects' new places.
    QByteArray out = pdf.left(starts.first());
    QMap<int, qsizetype> offsets;
    for (const PdfObject& object : objects) {
        offsets.insert(object.number, out.size());
        out += object.text;
    }
    const int size = offsets.lastKey() + 1;
    const qsizetype newXref = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n";
    for (int n = 0; n < size; ++n) {
        // Each entry must be exactly 20 bytes, as readers find entry n by multiplying: ten digits
        // of offset, then ten more characters. Numbers without an object, 0 among them, are
        // written as free.
        if (offsets.contains(n))
            out += QByteArray::number(offsets.value(n)).rightJustified(10, '0') + " 00000 n \n";
        else
            out += "0000000000 65535 f \n";
    }
    const qsizetype startxref = pdf.indexOf("\nstartxref\n", trailer);
    if (startxref < 0)
        return pdf;
    // Copies the trailer dictionary unchanged, up to and including the newline before the old
    // startxref; the new offset replaces the old.
    out += pdf.mid(trailer + 1, startxref + 1 - (trailer + 1));
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

bool PdfTextLayer::mendFile(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray mended = mend(pdf);
    if (mended == pdf)
        return true;
    // Writes to a temporary file that takes the original's place only on commit, so a failed write
    // leaves the document whole.
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(mended) == mended.size() && out.commit();
}
