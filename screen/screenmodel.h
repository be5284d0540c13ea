#pragma once

#include "xsqltabelmodel.h"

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
};

// The list model of the screen: the page that this screen program built, held in memory, so that
// several screens on one database each show their own page. Its columns are those of table `screen`,
// and their captions come from `screen_label`: columns ext1 to ext9 name the watched steps, and renaming
// one stores the new name there. The cells are read only.
class ScreenModel : public XSqlTabelModel {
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

    explicit ScreenModel(QObject* parent = nullptr);

    // The page to show: the caption row read with it (one caption per column) and its rows.
    void setPage(const QStringList& captions, const QVector<ScreenRow>& rows);
    const QVector<ScreenRow>& rows() const { return pageRows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The captions read with the page; before the first page, those of the caption table.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stores the caption in `screen_label` and shows it at once; the step it names is watched from the
    // next page turn.
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    // Shows the page held again; sends no statement.
    bool select() override;

private:
    QStringList pageCaptions;
    QVector<ScreenRow> pageRows;
};

} // namespace workshop
