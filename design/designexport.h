#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// One design as a design export file carries it. Text values are null where the file says NULL.
struct DesignExportRow {
    QString name;
    QString script;
    QString script_ext;
    QByteArray picture;
    QString tag;
    double priority = 0;
    QString group;
    QString note;
    QString pic_filename;
};

// The design export format: INSERT statements of table `design`, one per design, with quoted
// strings, hexadecimal pictures and the group placeholder '_group'. Reading never runs the
// text: it is parsed as data, and anything but such statements is refused.
class DesignExport {
public:
    DesignExport() = delete;

    // The column list every statement writes, in this order.
    static const QStringList& columns();
    // One statement (without the closing ";\n") for the values, the group written as '_group'.
    static QString insertStatement(const DesignExportRow& row);
    // A text value as the database's string literal: quoted, with \0 \n \r \\ \' \" and \Z escaped.
    static QString quote(const QString& text);

    // Parses an export text. False with a sentence in error (naming the line) when the text holds
    // anything but design INSERT statements, when one is cut short, or when it holds none.
    static bool parse(const QString& text, QList<DesignExportRow>* rows, QString* error);

    // File bytes to text: UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark
    // dropped), otherwise GB18030, which older installations wrote (GBK is a part of it).
    static QString decode(const QByteArray& bytes);
    // Reads a file; false with the reason when it can't be read.
    static bool readFile(const QString& path, QString* text, QString* error);
    // Writes the text as UTF-8, replacing the file; false with the reason when any step fails.
    static bool writeFile(const QString& path, const QString& text, QString* error);
};
