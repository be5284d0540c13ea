#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QTableView;
class QWidget;

// Writes a table view to an XML Spreadsheet 2003 file (".xls"; numbers and dates typed as such) and
// reads such a file back into a view's model.
class ExcelHelper {
public:
    ExcelHelper() = default;

    // Where a row of a file stands: its worksheet (counted from 1, and its name when the file gives one) and
    // its row in that sheet (counted from 1).
    struct Place {
        int sheet = 0;
        QString sheetName;
        int row = 0;
    };
    // The place as the user finds it in the file: "工作表“客户”第3行", or "第2个工作表第3行" for a sheet
    // without a name.
    static QString placeText(const Place& place);

    // Writes the view's visible columns: the selected full rows, or every row when none is
    // selected; withHeader adds the captions as the first row.
    // dropped (when given) receives the number of control characters left out (see droppedNotice).
    static bool exportView(QTableView* view, const QString& fileName, bool withHeader, int* dropped = nullptr);
    // Asks for the file to export to (filter "Excel文件(*.xls)", starting in folder); a name typed
    // without an extension gets ".xls", as the platform's own save dialog gives it. Empty when cancelled.
    static QString askExportFile(QWidget* parent, const QString& caption, const QString& folder);
    // Asks for a spreadsheet file to import, starting in folder. The filter offers ".xls" and ".xml":
    // spreadsheet programs save this format under either. Empty when cancelled.
    static QString askImportFile(QWidget* parent, const QString& caption, const QString& folder);
    // Writes the columns of the model: the given rows, or every row (fetched as they are written)
    // when rows is empty; headers, when not empty, as the first row. Needs no view, so it can run
    // on a thread of its own with a model of that thread. progress is told the rows written so far
    // every few thousand cells.
    static bool exportModel(QAbstractItemModel* model, const QList<int>& columns, const QStringList& headers,
        const QList<int>& rows, const QString& fileName, const std::function<void(int written)>& progress = {},
        int* dropped = nullptr);
    // Writes the given columns of every row a query yields, read straight from the query (forward
    // only, so a long list never sits in memory). Number columns are told by their database type.
    // False when the query is not an active select or fails while its rows are read.
    static bool exportQuery(QSqlQuery& query, const QList<int>& columns, const QStringList& headers,
        const QString& fileName, const std::function<void(int written)>& progress = {}, int* dropped = nullptr);
    // A sentence for the user after an export that had to leave control characters out (the file's
    // format can't hold them); empty when none were.
    static QString droppedNotice(int dropped);

    // Appends the file's rows to the view's model, each cell to the visible column its position in
    // the file names, and submits them. A file that cannot be read completely, or whose cells
    // cannot be placed in the view's visible columns (see readRows), changes nothing. An SQL table
    // model takes all rows or none. On failure message (when given) receives a text for the user;
    // imported (when given) receives the number of rows stored.
    static bool importView(QTableView* view, const QString& fileName, bool firstRowIsHeader, QString* message = nullptr,
        int* imported = nullptr);

    // Reads the file's rows one by one, handing each to row (the first row of each table left out
    // when firstRowIsHeader), without keeping them. Each cell stands at the column the file places
    // it in: spreadsheet programs leave empty cells out and give the next cell its column
    // (ss:Index), and the cells left out are empty texts; rows they leave out are not handed on,
    // nor are rows whose cells are all empty (counted in emptyRows when given). A cell formatted in
    // parts gives its whole text; a date cell its date as "yyyy-MM-dd" (with " hh:mm:ss" unless midnight).
    // Stops when row returns false. False with a message for the user when the file cannot be read
    // completely or a data row's cells cannot be placed: a cell spanning several columns, a position
    // that goes back, or (unless columns is negative) a value beyond that many columns; the message
    // names the row and column. The rows handed on before the fault must then be dropped by the
    // caller. progress is told how far into the file the reading is, every few hundred kilobytes.
    // place (when given) holds the sheet and row of the row being handed on; every message names the sheet.
    static bool readRows(const QString& fileName, bool firstRowIsHeader,
        const std::function<bool(const QStringList& cells)>& row, QString* message = nullptr,
        const std::function<void(qint64 read, qint64 size)>& progress = {}, int columns = -1, int* emptyRows = nullptr,
        Place* place = nullptr);

    // What every import tells the user of a cell the database refused: where it is in the file (its sheet,
    // row and column, the column's caption), the value as the file holds it, and why (too long names the
    // limit), never the server's text, which cites the statement's row.
    static QString refusedCellText(const QSqlDatabase& db, const QString& table, const QString& column,
        const QString& caption, const QString& cell, int cellColumn, const Place& place, const QSqlError& error);
    // The column a refusal names, empty when none; the row of the statement it names (from 1), 0 when none.
    static QString refusedColumn(const QSqlError& error);
    static int refusedRow(const QSqlError& error);
};
