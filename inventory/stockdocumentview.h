#pragma once

#include "inventoryprivilege.h"
#include "stockdocuments.h"

#include <QString>
#include <QTableView>

#include <functional>

class QSqlTableModel;
class StockDocumentForm;

// What the stock-in and stock-out record lists share: one day's documents, read-only (a document
// changes only in its editor), and the deletion that asks first and moves the lines' stock back.
class StockDocumentView : public QTableView {
    Q_OBJECT
public:
    explicit StockDocumentView(QWidget* parent = nullptr);

signals:
    // A document was saved, changed or removed here: the stock it moved changed.
    void stockChanged();

public slots:
    void refresh();
    void doFilter(const QString& filter);
    void filterByDate(const QDate& date);
    void add();
    void edit();
    void del();

protected:
    // How the kinds differ in what the shared parts do.
    struct Kind {
        QString dateColumn;
        InventoryPrivilege::Command write;
        InventoryPrivilege::Command change;
        // asked before a deletion, %1 the document's code
        QString removeQuestion;
        QString removeFailed;
        // told when the document's lines belong to something else; empty: removeFailed
        QString madeElsewhere;
    };

    // Called by the kind with its list model and its editor for new documents.
    void setDocuments(QSqlTableModel* documents, StockDocumentForm* editor, const Kind& kind);
    int currentId() const;
    // Why the document to be opened could not be read: gone, or the reason its reading failed.
    void sayNotRead();

    virtual void startNew() = 0;
    // Opens the stored document in an editor of its own and waits for it to close.
    virtual void editStored(int id) = 0;
    virtual StockDocuments::RemoveResult removeDocument(int id) = 0;

private:
    // Reads the list by read, keeping the scroll position.
    void reread(const std::function<void()>& read);
    // After a document changed here: the list again, and the word that stock moved.
    void followChange();

    QSqlTableModel* list = nullptr;
    StockDocumentForm* newForm = nullptr;
    Kind k;
};
