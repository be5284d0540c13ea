#pragma once

#include <QSqlDatabase>

#include "record.h"
#include "xsqltabelmodel.h"

#include <QBitArray>
#include <QHash>
#include <QSqlError>
#include <QStringList>
#include <QVector>

namespace workshop {

// One row of the screen: an order item in production and the state of its nine watched steps, each as
// the text of its step column: the end time "yyyy-MM-dd hh:mm" when finished, a null text when not, and
// the no-step marker when the item has no step of that name.
struct ScreenRow {
    int orderItemId = 0;
    QString orderCode;
    QString customer;
    QString product;
    QString style;
    QString size;
    QString ext[9];
    QString currentStep;
    QString note;
};

// Built with a parent, the list model of the screen: the page that this screen program built, held in
// memory, so that several screens on one database each show their own page. Its columns are those of
// table `screen`, and their captions come from `screen_label`: columns ext1 to ext9 name the watched
// steps, and renaming one stores the new name there. A cell edited in the view is kept in the page until
// the next turn replaces the page.
//
// Built with an id, a record of one row of the scratch table `screen` (-1: not stored), with the lookup
// that turns an order item's steps into the nine step columns.
class ScreenModel : public XSqlTabelModel, public Record {
    Q_OBJECT
public:
    enum Column {
        ColId = 0,
        ColOrderItemId = 1,
        ColOrderCode = 2,
        ColCustomer = 3,
        ColProduct = 4,
        ColStyle = 5,
        ColSize = 6,
        ColExt1 = 7,
        ColExt9 = 15,
        ColCurrentStep = 16,
        ColNote = 17,
        ColumnCount = 18,
    };

    // What a step column holds when the item has no step of that name.
    static QString noStepMarker() { return QStringLiteral("2000-12-12 00:00"); }
    // The text of a finished step's end time.
    static QString timeFormat() { return QStringLiteral("yyyy-MM-dd hh:mm"); }

    explicit ScreenModel(QObject* parent);
    explicit ScreenModel(int id);

    // Fills the record from the row of that id; a row that does not exist leaves the fields as they are,
    // with the id asked for.
    void load(int id);
    // Inserts the row (id < 0; id then takes the new row's) or writes the changed fields into it. False,
    // with saveError(), when the statement failed or the row is gone.
    bool save();
    bool remove();
    static bool remove(int id);
    // The record becomes new: the next save inserts another row with the same fields.
    void resetId();
    // Fills ext1 to ext9 from the steps of the record's order item, one step name per column in list
    // order: the end time, a null text while the step is open (or its end time is no time), the no-step
    // marker where the item has no step of that name. Of two steps of one name the one stored first
    // decides. A lookup that fails leaves the columns null and returns false, with its error in failure.
    bool fillStepTimes(const QStringList& steps, QSqlError* failure = nullptr);
    // One stored step of an item: its end time and, for each watched name, whether the step bears it.
    struct StepRow {
        QVariant end;
        QBitArray names;
    };
    // The same from the item's steps read already (in the order they were stored), for a page of items
    // read with one statement.
    void fillStepTimes(const QStringList& steps, const QVector<StepRow>& rows);
    // The states of the watched steps, one per name in steps (nine at most), from an item's steps read already:
    // what fillStepTimes puts in ext1 to ext9, without a record (a page is built on a thread of its own).
    static QStringList stepStates(const QStringList& steps, const QVector<StepRow>& rows);
    // The steps of the items that bear one of the watched names, by item, each item's in stored order, with
    // one statement. False, with its error in failure, when it failed.
    // On db when given, otherwise on the program's connection.
    static bool readStepRows(const QList<int>& orderItemIds, const QStringList& steps,
        QHash<int, QVector<StepRow>>* rows, QSqlError* failure = nullptr, const QSqlDatabase& db = QSqlDatabase());
    static constexpr int WatchedSteps = 9;

    // The page to show: the caption row read with it (one caption per column) and its rows.
    void setPage(const QStringList& captions, const QVector<ScreenRow>& rows);
    const QVector<ScreenRow>& rows() const { return pageRows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The cells the view shows can be edited: the page in memory takes the text.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The page is not a stored table: an edit is held in the page, and moving to another row writes
    // nothing.
    bool submit() override;
    // The captions read with the page; before the first page, those of the caption table.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stores the caption in `screen_label` and shows it at once; the step it names is watched from the
    // next page turn.
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    // Shows the page held again; sends no statement.
    bool select() override;

    int order_item_id = 0;
    QString order_code;
    QString customer;
    QString product;
    QString style;
    QString size;
    QString ext1;
    QString ext2;
    QString ext3;
    QString ext4;
    QString ext5;
    QString ext6;
    QString ext7;
    QString ext8;
    QString ext9;
    QString current_step;
    QString note;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("screen"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }

private:
    QVector<QString*> extColumns();
    // The text of a row that a column shows; none for id and order item.
    static const QString* cellOf(const ScreenRow& row, int column);

    QStringList pageCaptions;
    QVector<ScreenRow> pageRows;
};

} // namespace workshop
