#pragma once

#include "record.h"

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `report`: the shared copy of every report template, its name (unique, compared as the database
// compares) and its text. Both the list model of the template list and the record of one template
// (id -1: not stored). `render_script` is carried along as it was read and never run.
class ReportModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    enum Column { ColId, ColName, ColContent, ColScript };

    explicit ReportModel(QObject* parent);
    explicit ReportModel(int id = -1);
    // The row of that name; an empty record with id -1 when there is none.
    explicit ReportModel(const QString& name);
    ~ReportModel() override;

    // Sets the id, then reads the row; the texts stay as they were when there is none.
    void load(int id);
    // INSERT when the id is negative, else UPDATE; an UPDATE that reaches no row fails (RowMissing).
    bool save();
    bool remove();
    static bool remove(int id);
    static QStringList reportNames();
    // The id of the row of that name, or -1.
    static int idByName(const QString& name);
    // Creates the table as a new database has it when it is missing; whether that worked.
    static bool createTable();

    QString report_name;
    QString tpl_content;
    QString render_script;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("report"); }
    void describeColumns(RecordColumns& c) override
    {
        c("report_name", report_name)("tpl_content", tpl_content)("render_script", render_script);
    }
    int& recordId() override { return id; }
};
