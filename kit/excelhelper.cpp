#include "excelhelper.h"

#include "sqltransaction.h"
#include "xsqltabelmodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStringEncoder>
#include <QTableView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

const QString spreadsheetNs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
// The most columns a worksheet of the spreadsheet programs has.
constexpr int sheetColumns = 16384;

QString tr(const char* text)
{
    return QCoreApplication::translate("ExcelHelper", text);
}

bool isNumber(const QString& text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok)
        return std::isfinite(d);
    const float f = text.toFloat(&ok);
    if (ok)
        return std::isfinite(f);
    text.toLongLong(&ok, 10);
    return ok;
}

// Characters that XML 1.0 cannot carry at all; a cell holding one would make the file unreadable.
// They are left out, and counted in dropped.
QString xmlSafe(const QString& text, int& dropped)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD) && u != 0xFFFE && u != 0xFFFF)
            out.append(c);
        else
            ++dropped;
    }
    return out;
}

// What the view shows: a NULL from the database is an empty cell, not the "0" of its type.
QString displayText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Characters of a cell's text that cannot go into the file as they are.
bool needsEscape(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '&' || u == '<' || u == '>' || u >= 0xFFFE)
            return true;
    }
    return false;
}

void appendUtf8(QByteArray& out, const QString& text)
{
    const qsizetype at = out.size();
    // at most three bytes for each UTF-16 unit
    out.resize(at + 3 * text.size());
    QStringEncoder utf8(QStringEncoder::Utf8);
    char* end = utf8.appendToBuffer(out.data() + at, text);
    out.resize(end - out.constData());
}

// What a column holds, from its database type or its values' type.
enum class CellKind { Text, Number, Date, DateTime };

// The moment a date cell holds, as the file writes it; empty when the value is no date. A model that
// shows its dates as text gives them in one of the program's forms.
QByteArray sheetDate(const QVariant& value)
{
    QDateTime at;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        at = value.toDate().startOfDay();
        break;
    case QMetaType::QDateTime:
        at = value.toDateTime();
        break;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!at.isValid())
            at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!at.isValid())
            at = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).startOfDay();
        break;
    }
    default:
        break;
    }
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toLatin1() : QByteArray();
}

// The cell's type follows its column: text stays text however much it looks like a number (phone
// numbers, ID numbers, "1e5"), a number column writes numbers, and a date column dates, shown by
// the spreadsheet program in the program's form. An empty cell has no value.
void writeCell(QByteArray& out, const QString& text, CellKind kind, int& dropped, const QVariant& value = {})
{
    if (text.isEmpty()) {
        out += "<Cell/>";
        return;
    }
    if (kind == CellKind::Date || kind == CellKind::DateTime) {
        const QByteArray at = sheetDate(value);
        if (!at.isEmpty()) {
            out += kind == CellKind::Date ? "<Cell ss:StyleID=\"date\">" : "<Cell ss:StyleID=\"datetime\">";
            out += "<Data ss:Type=\"DateTime\">" + at + "</Data></Cell>";
            return;
        }
    }
    out += kind == CellKind::Number && isNumber(text) ? "<Cell><Data ss:Type=\"Number\">"
                                                      : "<Cell><Data ss:Type=\"String\">";
    if (!needsEscape(text)) {
        appendUtf8(out, text);
    } else {
        QString escaped;
        for (const QChar c : xmlSafe(text, dropped)) {
            switch (c.unicode()) {
            case '&':
                escaped += QLatin1String("&amp;");
                break;
            case '<':
                escaped += QLatin1String("&lt;");
                break;
            case '>':
                escaped += QLatin1String("&gt;");
                break;
            // A reader turns a carriage return written as it is into a line feed; as a character
            // reference it comes back unchanged.
            case '\r':
                escaped += QLatin1String("&#13;");
                break;
            default:
                escaped += c;
            }
        }
        appendUtf8(out, escaped);
    }
    out += "</Data></Cell>";
}

bool isNumericType(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

CellKind kindOf(const QMetaType& type)
{
    if (isNumericType(type))
        return CellKind::Number;
    if (type.id() == QMetaType::QDate)
        return CellKind::Date;
    if (type.id() == QMetaType::QDateTime)
        return CellKind::DateTime;
    return CellKind::Text;
}

// What the columns of a record hold, by their type in the database.
QList<CellKind> columnKinds(const QSqlRecord& record, const QList<int>& columns)
{
    QList<CellKind> kinds;
    for (int c : columns)
        kinds << (c < record.count() ? kindOf(record.field(c).metaType()) : CellKind::Text);
    return kinds;
}

QList<int> visibleColumns(QTableView* view, const QAbstractItemModel* model)
{
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!view->isColumnHidden(c))
            columns << c;
    }
    return columns;
}

void fetchAll(QAbstractItemModel* model)
{
    XSqlTabelModel::fetchAll(model);
}

struct ParsedTable {
    QList<QStringList> rows; // one text per cell, an empty text for a cell left empty
    QList<ExcelHelper::Place> places; // where in the file each came from
};

// The writer puts a blank into every empty cell; it stands for no value.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A count the file gives in an attribute of the spreadsheet's namespace: absent when the
// attribute is not there, -1 when it holds no count.
int countOf(const QXmlStreamReader& xml, QLatin1String name, int absent)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!attributes.hasAttribute(spreadsheetNs, name))
        return absent;
    bool ok = false;
    const int value = attributes.value(spreadsheetNs, name).toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

// A row's or a cell's position (ss:Index): 0 when the file gives none, -1 when it gives one that is no
// position. Positions count from 1, so a 0 given is as unplaceable as a word.
int positionOf(const QXmlStreamReader& xml)
{
    const int at = countOf(xml, QLatin1String("Index"), -1);
    if (at > 0)
        return at;
    return xml.attributes().hasAttribute(spreadsheetNs, QLatin1String("Index")) ? -1 : 0;
}

// The text of a Data element. A cell formatted in parts holds its text in HTML elements (<B>, <Font>,
// also namespaced html:B) inside Data; the parts read together are the cell's text. A date comes back
// as the program writes dates, without the time when it is midnight.
QString dataText(QXmlStreamReader& xml)
{
    const bool dateTime = xml.attributes().value(spreadsheetNs, QLatin1String("Type")) == QLatin1String("DateTime");
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    if (!dateTime)
        return text;
    const QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return text;
    return at.time() == QTime(0, 0) ? at.date().toString(Qt::ISODate)
                                    : at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString indexText(const QXmlStreamReader& xml)
{
    return xml.attributes().value(spreadsheetNs, QLatin1String("Index")).toString();
}

// Reads every Table of the workbook, handing each row on as it is read; tableStart is called at
// each Table. Spreadsheet programs leave empty cells and rows out and give the next one its
// position (ss:Index), so every cell is handed on at its column, the columns left out as empty
// texts; a row left out is a blank row and is not handed on. A data row is refused, with refusal
// naming its row and column, when a cell's position goes back or lies beyond what a sheet can
// hold, when a cell spans several columns (ss:MergeAcross), or when columns is not negative and a cell
// beyond that many columns holds a value. Stops early when row returns false or on a refusal. Before
// each row is handed on, place holds its sheet and row; a refusal names the sheet.
bool readWorkbook(QXmlStreamReader& xml, bool firstRowIsHeader, int columns, const std::function<void()>& tableStart,
    const std::function<bool(const QStringList&)>& row, QString& refusal, int& emptyRows, ExcelHelper::Place& place)
{
    int sheets = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Worksheet")) {
            xml.skipCurrentElement();
            continue;
        }
        place.sheet = ++sheets;
        place.sheetName = xml.attributes().value(spreadsheetNs, QLatin1String("Name")).toString().trimmed();
        place.row = 0;
        // A place in the sheet as the user finds it.
        auto at = [&](int rowNumber) {
            ExcelHelper::Place here = place;
            here.row = rowNumber;
            return ExcelHelper::placeText(here);
        };
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("Table")) {
                xml.skipCurrentElement();
                continue;
            }
            tableStart();
            bool first = true;
            int rowNumber = 0;
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("Row")) {
                    xml.skipCurrentElement();
                    continue;
                }
                const bool header = first && firstRowIsHeader;
                first = false;
                // Rows count from 1; a row without a position follows the one before.
                const int rowAt = positionOf(xml);
                if (rowAt != 0 && rowAt <= rowNumber) {
                    refusal = tr("文件中%1标明的行号(ss:Index=%2)无效或不在前一行之后，无法确定它是第几行，"
                                 "没有导入任何数据")
                                  .arg(at(rowNumber + 1), indexText(xml));
                    return false;
                }
                rowNumber = rowAt > 0 ? rowAt : rowNumber + 1;
                QStringList cells;
                int column = 0;
                while (xml.readNextStartElement()) {
                    if (xml.name() != QLatin1String("Cell")) {
                        xml.skipCurrentElement();
                        continue;
                    }
                    const int cellAt = positionOf(xml);
                    const int across = countOf(xml, QLatin1String("MergeAcross"), 0);
                    if (!header && cellAt != 0 && (cellAt <= column || cellAt > sheetColumns)) {
                        refusal = tr("文件中%1第%2列标明的列号(ss:Index=%3)无效或不在前一个单元格之后，"
                                     "无法确定它是第几列，没有导入任何数据")
                                      .arg(at(rowNumber), QString::number(column + 1), indexText(xml));
                        return false;
                    }
                    column = cellAt > column && cellAt <= sheetColumns ? cellAt : column + 1;
                    if (!header && across != 0) {
                        refusal = tr("文件中%1第%2列是跨列合并的单元格，无法确定它的内容属于哪一列，"
                                     "没有导入任何数据")
                                      .arg(at(rowNumber), QString::number(column));
                        return false;
                    }
                    QString text;
                    while (xml.readNextStartElement()) {
                        if (xml.name() == QLatin1String("Data"))
                            text = dataText(xml);
                        else
                            xml.skipCurrentElement();
                    }
                    if (columns >= 0 && column > columns) {
                        if (header || isBlank(text))
                            continue;
                        refusal = tr("文件中%1第%2列有内容，表格只有%3列可以导入，没有导入任何数据")
                                      .arg(at(rowNumber), QString::number(column), QString::number(columns));
                        return false;
                    }
                    while (cells.size() < column - 1)
                        cells << QString();
                    cells << text;
                    // A merged cell (of a header row) covers the columns after it.
                    if (across > 0)
                        column += across;
                }
                if (header)
                    continue;
                // A row of empty cells (a spreadsheet program keeps one it once formatted) holds nothing
                // to import.
                if (std::all_of(cells.cbegin(), cells.cend(), isBlank)) {
                    ++emptyRows;
                    continue;
                }
                place.row = rowNumber;
                if (!row(cells))
                    return false;
            }
        }
    }
    return true;
}

// What the clerk is told of a file that is no Excel 2003 XML workbook (an ordinary .xls, an .xlsx, a text file):
// what the import takes, and what to save the sheet as to get it.
QString notWorkbook()
{
    return tr("文件不是Excel 2003 XML表格(*.xls *.xml)，没有导入任何数据。请在表格软件中把它另存为"
              "“Excel 2003 XML”格式(Excel中为“XML 电子表格 2003”，LibreOffice中为“Excel 2003 XML”)后再导入");
}

// Opens and reads the file; false with the user's message when it cannot be read completely or
// its cells cannot be placed in columns columns (see readWorkbook).
bool readFile(const QString& fileName, bool firstRowIsHeader, int columns, const std::function<void()>& tableStart,
    const std::function<bool(const QStringList&)>& row, bool* stopped, QString* message,
    const std::function<void(qint64, qint64)>& progress = {}, int* emptyRows = nullptr,
    ExcelHelper::Place* place = nullptr)
{
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    *stopped = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("Error: Cannot read file %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return fail(tr("无法读取文件 %1").arg(fileName));
    }
    QXmlStreamReader xml(&file);
    const qint64 size = file.size();
    qint64 told = 0;
    auto rowRead = [&](const QStringList& cells) {
        const qint64 at = file.pos();
        // every 256 KiB of the file
        if (progress && at - told >= (1 << 18)) {
            told = at;
            progress(at, size);
        }
        return row(cells);
    };
    QString refusal;
    int empty = 0;
    ExcelHelper::Place unused;
    if (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Workbook"))
            *stopped = !readWorkbook(
                xml, firstRowIsHeader, columns, tableStart, rowRead, refusal, empty, place ? *place : unused);
        else
            xml.raiseError(tr("Not a Workbook file"));
    }
    file.close();
    if (emptyRows)
        *emptyRows = empty;
    if (!refusal.isEmpty()) {
        *stopped = false;
        qWarning("Error: cells of %s not placed: %s", qPrintable(fileName), qPrintable(refusal));
        return fail(refusal);
    }
    if (*stopped)
        return false;
    if (xml.hasError()) {
        qWarning("Error: Failed to parse file %s: %s", qPrintable(fileName), qPrintable(xml.errorString()));
        if (xml.error() == QXmlStreamReader::CustomError || xml.lineNumber() <= 1)
            return fail(notWorkbook());
        return fail(
            tr("文件不完整或格式有误(第%1行: %2)，没有导入任何数据").arg(xml.lineNumber()).arg(xml.errorString()));
    }
    if (file.error() != QFileDevice::NoError) {
        qWarning("Error: Cannot read file %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return fail(tr("无法读取文件 %1").arg(fileName));
    }
    return true;
}

// The row the database refused, named by the server's error: its columns as the table has them, its
// cells as the file gave them, the caption of each cell's column; empty when the error names none of
// the row's columns.
QString refusedCellText(const QSqlTableModel* table, const QSqlRecord& fields, const QList<int>& columns,
    const QStringList& cells, const QList<int>& cellOf, const QSqlError& error, const ExcelHelper::Place& place)
{
    const QString column = ExcelHelper::refusedColumn(error);
    for (const int k : cellOf) {
        if (fields.fieldName(columns.at(k)).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        return ExcelHelper::refusedCellText(table->database(), table->tableName(), column,
            table->headerData(columns.at(k), Qt::Horizontal).toString(), cells.at(k), k + 1, place, error);
    }
    return QString();
}

// Stores the rows straight into the model's table, all or none: the model's own row cache counts
// its pending rows on every access, which makes large imports through it take hours. A cell left
// empty is not written, so its column takes the table's default.
bool storeRows(QSqlTableModel* table, const QList<ParsedTable>& tables, const QList<int>& columns, int total,
    const QString& fileName, QString* message, int* imported)
{
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    // Edits the user has pending go first, on the road of every grid's edits: a field another user
    // changed since the grid read it is refused, not overwritten, and then nothing is imported.
    QString unsaved;
    if (table->isDirty() && !SqlTransaction::saveGrid(table, &unsaved))
        return fail(tr("表格中未保存的修改不能保存(%1)，没有导入任何数据").arg(unsaved));

    QSqlDatabase db = table->database();
    QSqlDriver* driver = db.driver();
    // The table's own columns: a relational model's record names its display columns instead.
    QSqlRecord fields = db.record(table->tableName());
    if (fields.isEmpty())
        fields = table->record();
    const QString tableName = driver->escapeIdentifier(table->tableName(), QSqlDriver::TableName);
    // The statement of each set of columns, made once.
    QHash<QString, QString> statements;
    int stored = 0;
    // A refusal whose driver gives no text is still a refusal.
    bool failed = false;
    QString error;
    // The cell the refused value came from, as the user finds it in the file.
    QString refusedCell;
    const bool asOne = SqlTransaction::run(db, [&] {
        for (int t = 0; t < tables.size(); ++t) {
            const ParsedTable& parsed = tables.at(t);
            for (int r = 0; r < parsed.rows.size(); ++r) {
                const QStringList& cells = parsed.rows.at(r);
                QStringList names;
                QVariantList values;
                QList<int> cellOf;
                for (int k = 0; k < cells.size(); ++k) {
                    if (isBlank(cells.at(k)) || columns.at(k) >= fields.count())
                        continue;
                    names << driver->escapeIdentifier(fields.fieldName(columns.at(k)), QSqlDriver::FieldName);
                    values << cells.at(k);
                    cellOf << k;
                }
                const QString key = names.join(QLatin1Char(','));
                auto it = statements.find(key);
                if (it == statements.end())
                    it = statements.insert(key,
                        names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(tableName)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(tableName, key,
                                      QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
                QSqlQuery query(db);
                if (!SqlTransaction::exec(query, *it, values, &error)) {
                    failed = true;
                    if (query.lastError().isValid())
                        refusedCell = refusedCellText(
                            table, fields, columns, cells, cellOf, query.lastError(), parsed.places.value(r));
                    return false;
                }
                ++stored;
            }
        }
        return true;
    });
    if (!asOne && !failed) {
        failed = true;
        error = SqlTransaction::failureText();
    }
    if (failed) {
        qWarning("Error: rows of %s refused: %s", qPrintable(fileName), qPrintable(error));
        stored = 0;
    }
    statements.clear();
    table->select();
    if (imported)
        *imported = stored;
    if (failed && !refusedCell.isEmpty())
        return fail(refusedCell);
    if (failed)
        return fail(tr("数据库拒绝了导入的数据(%1)，导入了%2行，共%3行")
                        .arg(error, QString::number(stored), QString::number(total)));
    return true;
}

} // namespace

QString ExcelHelper::refusedColumn(const QSqlError& error)
{
    // "Incorrect double value: '…' for column `db`.`table`.`quantity` at row 1", "Data too long for column
    // 'name' at row 1", "Out of range value for column 'count' at row 1"
    static const QRegularExpression named(QStringLiteral("column (?:`[^`]*`\\.`[^`]*`\\.`([^`]+)`|'([^']+)')"));
    const QRegularExpressionMatch m = named.match(error.databaseText());
    return m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
}

int ExcelHelper::refusedRow(const QSqlError& error)
{
    static const QRegularExpression at(QStringLiteral("at row (\\d+)"));
    const QRegularExpressionMatch m = at.match(error.databaseText());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString ExcelHelper::refusedCellText(const QSqlDatabase& db, const QString& table, const QString& column,
    const QString& caption, const QString& cell, int cellColumn, const Place& place, const QSqlError& error)
{
    const QString where = tr("%1第%2列(%3)").arg(placeText(place), QString::number(cellColumn), caption);
    QString why = tr("不是这一列能存的值");
    if (error.nativeErrorCode() == QLatin1String("1406")) {
        QSqlQuery length(db);
        length.prepare(QStringLiteral("SELECT `CHARACTER_MAXIMUM_LENGTH` FROM `information_schema`.`COLUMNS` "
                                      "WHERE `TABLE_SCHEMA` = DATABASE() AND `TABLE_NAME` = ? AND `COLUMN_NAME` = ?"));
        length.addBindValue(table);
        length.addBindValue(column);
        why = length.exec() && length.next() ? tr("太长，最多%1个字").arg(length.value(0).toInt()) : tr("太长");
    }
    return tr("%1的“%2”不能存入数据库:%3，没有导入任何数据").arg(where, cell, why);
}

QString ExcelHelper::placeText(const Place& place)
{
    const QString row = QString::number(place.row);
    return place.sheetName.isEmpty() ? tr("第%1个工作表第%2行").arg(QString::number(place.sheet), row)
                                     : tr("工作表“%1”第%2行").arg(place.sheetName, row);
}

QString ExcelHelper::askExportFile(QWidget* parent, const QString& caption, const QString& folder)
{
    QFileDialog dialog(parent, caption, folder, tr("Excel文件(*.xls)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString ExcelHelper::askImportFile(QWidget* parent, const QString& caption, const QString& folder)
{
    QFileDialog dialog(parent, caption, folder, tr("Excel文件(*.xls *.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool ExcelHelper::exportView(QTableView* view, const QString& fileName, bool withHeader, int* dropped)
{
    QAbstractItemModel* model = view->model();
    if (!model) {
        qWarning("Error: Cannot write file %s: no model", qPrintable(fileName));
        return false;
    }
    const QList<int> columns = visibleColumns(view, model);
    QStringList headers;
    if (withHeader) {
        for (int c : columns)
            headers << displayText(model->headerData(c, Qt::Horizontal, Qt::DisplayRole));
    }
    QList<int> rows;
    const QModelIndexList selected
        = view->selectionModel() ? view->selectionModel()->selectedRows(0) : QModelIndexList();
    for (const QModelIndex& index : selected)
        rows << index.row();
    return exportModel(model, columns, headers, rows, fileName, {}, dropped);
}

namespace {

// Writes the document as UTF-8 into a buffer that goes to the file every few hundred kilobytes,
// one row to a line: an indented file is several times the size of its data and takes as many
// times longer to write and to read.
class SheetWriter {
public:
    SheetWriter(const QString& fileName, const std::function<void(int written)>& progress, int* dropped)
        : file(fileName)
        , progress(progress)
        , droppedOut(dropped)
    {
        if (droppedOut)
            *droppedOut = 0;
    }

    bool open(const QStringList& headers)
    {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            qWarning("Error: Cannot write file %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return false;
        }
        out.reserve(1 << 20);
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workbook xmlns=\"" + spreadsheetNs.toUtf8()
            + "\" xmlns:ss=\"" + spreadsheetNs.toUtf8()
            + "\">\n<Styles>\n<Style ss:ID=\"date\"><NumberFormat ss:Format=\"yyyy-mm-dd\"/></Style>\n"
              "<Style ss:ID=\"datetime\"><NumberFormat ss:Format=\"yyyy-mm-dd hh:mm:ss\"/></Style>\n</Styles>\n"
              "<Worksheet ss:Name=\"Sheet1\">\n<Table>\n";
        if (!headers.isEmpty()) {
            out += "<Row>";
            for (const QString& caption : headers)
                writeCell(out, caption, CellKind::Text, dropped);
            out += "</Row>\n";
        }
        return true;
    }

    void beginRow() { out += "<Row>"; }
    void cell(const QVariant& value, CellKind kind) { writeCell(out, displayText(value), kind, dropped, value); }
    void endRow()
    {
        out += "</Row>\n";
        ++written;
        flush(1 << 19);
    }

    bool finish()
    {
        out += "</Table>\n</Worksheet>\n</Workbook>\n";
        flush(0);
        if (droppedOut)
            *droppedOut = dropped;
        file.close();
        if (file.error() != QFileDevice::NoError) {
            qWarning("Error: Cannot write file %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return false;
        }
        return true;
    }

private:
    void flush(qsizetype above)
    {
        if (out.size() > above) {
            file.write(out);
            out.clear();
            if (progress)
                progress(written);
        }
    }

    QFile file;
    std::function<void(int)> progress;
    QByteArray out;
    int written = 0;
    int dropped = 0;
    int* droppedOut;
};

} // namespace

bool ExcelHelper::exportModel(QAbstractItemModel* model, const QList<int>& columns, const QStringList& headers,
    const QList<int>& rows, const QString& fileName, const std::function<void(int written)>& progress, int* dropped)
{
    SheetWriter sheet(fileName, progress, dropped);
    if (!sheet.open(headers))
        return false;
    const auto* sql = qobject_cast<const QSqlQueryModel*>(model);
    const QList<CellKind> kinds = columnKinds(sql ? sql->record() : QSqlRecord(), columns);
    auto writeRow = [&](int row) {
        sheet.beginRow();
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant value = model->data(model->index(row, columns.at(i)), Qt::DisplayRole);
            // Without a database type, the value's own type tells what it is.
            sheet.cell(value, sql ? kinds.at(i) : kindOf(value.metaType()));
        }
        sheet.endRow();
    };
    if (!rows.isEmpty()) {
        for (int row : rows)
            writeRow(row);
    } else {
        // Rows are written as they are fetched, so a long list never sits in memory whole.
        const XSqlTabelModel::FetchNow now(model);
        for (int r = 0;; ++r) {
            if (r >= model->rowCount())
                XSqlTabelModel::fetchAll(model, r);
            if (r >= model->rowCount())
                break;
            writeRow(r);
        }
    }
    return sheet.finish();
}

bool ExcelHelper::exportQuery(QSqlQuery& query, const QList<int>& columns, const QStringList& headers,
    const QString& fileName, const std::function<void(int written)>& progress, int* dropped)
{
    if (!query.isActive() || !query.isSelect()) {
        qWarning("Error: Cannot write file %s: %s", qPrintable(fileName), qPrintable(query.lastError().text()));
        return false;
    }
    SheetWriter sheet(fileName, progress, dropped);
    if (!sheet.open(headers))
        return false;
    const QList<CellKind> kinds = columnKinds(query.record(), columns);
    while (query.next()) {
        sheet.beginRow();
        for (int i = 0; i < columns.size(); ++i)
            sheet.cell(query.value(columns.at(i)), kinds.at(i));
        sheet.endRow();
    }
    if (query.lastError().isValid()) {
        qWarning("Error: rows not read for %s: %s", qPrintable(fileName), qPrintable(query.lastError().text()));
        return false;
    }
    return sheet.finish();
}

QString ExcelHelper::droppedNotice(int dropped)
{
    if (dropped <= 0)
        return QString();
    return QLatin1Char('\n')
        + tr("有 %1 个控制字符（不可见的特殊字符）表格文件不能保存，导出时已删去，其余内容照原样导出。").arg(dropped);
}

bool ExcelHelper::importView(
    QTableView* view, const QString& fileName, bool firstRowIsHeader, QString* message, int* imported)
{
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (imported)
        *imported = 0;
    QAbstractItemModel* model = view->model();
    if (!model)
        return fail(tr("没有可导入的表格"));

    const QList<int> columns = visibleColumns(view, model);
    QList<ParsedTable> tables;
    bool stopped = false;
    Place place;
    if (!readFile(
            fileName, firstRowIsHeader, int(columns.size()), [&] { tables << ParsedTable(); },
            [&](const QStringList& cells) {
                tables.last().rows << cells;
                tables.last().places << place;
                return true;
            },
            &stopped, message, {}, nullptr, &place))
        return false;

    int total = 0;
    for (const ParsedTable& parsed : std::as_const(tables))
        total += parsed.rows.size();

    if (auto* table = qobject_cast<QSqlTableModel*>(model))
        return storeRows(table, tables, columns, total, fileName, message, imported);

    // Every table of the file starts at the end of the model as it was before the import.
    fetchAll(model);
    const int insertAt = model->rowCount();
    for (const ParsedTable& parsed : std::as_const(tables)) {
        if (parsed.rows.isEmpty())
            continue;
        if (!model->insertRows(insertAt, parsed.rows.size()))
            return fail(tr("表格不能添加行，没有导入任何数据"));
        for (int i = 0; i < parsed.rows.size(); ++i) {
            const QStringList& cells = parsed.rows.at(i);
            for (int k = 0; k < cells.size(); ++k) {
                if (!isBlank(cells.at(k)))
                    model->setData(model->index(insertAt + i, columns.at(k)), cells.at(k), Qt::EditRole);
            }
        }
    }
    if (imported)
        *imported = total;
    return true;
}

bool ExcelHelper::readRows(const QString& fileName, bool firstRowIsHeader,
    const std::function<bool(const QStringList& cells)>& row, QString* message,
    const std::function<void(qint64 read, qint64 size)>& progress, int columns, int* emptyRows, Place* place)
{
    bool stopped = false;
    return readFile(
        fileName, firstRowIsHeader, columns, [] {}, row, &stopped, message, progress, emptyRows, place);
}
