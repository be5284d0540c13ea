#pragma once

#include "inventoryprivilege.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class EditGuard;
class ItemSelectPanel;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class StockLineModel;

// What the stock-in and stock-out editors share: the header every document has (code, date,
// handler, money, note, warehouse), its picked lines, the item picker and the save with its money
// check and code taking. The kinds add their own header fields and their own tables.
class StockDocumentForm : public QDialog {
    Q_OBJECT
public:
    void setWarehouse(const QString& warehouse);
    void selectItem(int id);
    void refreshItems();

    ItemSelectPanel* picker() const { return itemSelectPanel; }
    // The document is shown only: it belongs to what made it.
    bool isReadOnly() const { return !readOnlyReason.isEmpty(); }

signals:
    void saved();

public slots:
    void save();
    void reset();
    void showItemSelectPanel();
    // Typed changes and picked lines are asked about before they are dropped.
    void reject() override;

protected:
    // The editor's widgets of the shared header, from the kind's form.
    struct Fields {
        QLineEdit* code;
        QDateEdit* date;
        QLineEdit* handler;
        QLineEdit* money;
        QLineEdit* note;
        QLineEdit* warehouse;
        QTreeWidget* lines;
        QToolButton* add;
        QToolButton* del;
        QPushButton* save;
        QPushButton* reset;
    };
    // How the kinds differ in what the shared parts do.
    struct Kind {
        InventoryPrivilege::Command write;
        InventoryPrivilege::Command change;
        // Columns of the line table fitted to their contents.
        int fitColumns;
        QString deleteTitle;
    };

    explicit StockDocumentForm(QWidget* parent);
    // Called by the kind once its form is set up.
    void bind(const Fields& fields, const Kind& kind);
    void proposeCode(const QString& code);
    // A stored document shown: its shared header, no code to take.
    void showHeader(const QString& code, const QDate& date, const QString& handler, const QString& note);
    void delLine();
    // Shows the document without a way to change it; a save is refused with why.
    void showReadOnly(const QString& why);

    virtual bool isStored() const = 0;
    virtual QList<StockLineModel*> currentLines() const = 0;
    virtual int lineCount() const = 0;
    virtual void dropLine(int row) = 0;
    virtual void clearLines() = 0;
    virtual void connectPicker(ItemSelectPanel* panel) = 0;
    virtual void clearKindFields() { }
    virtual void setKindFieldsReadOnly(bool) { }
    // Writes the header into the document and stores it with its lines in one transaction.
    virtual bool store(double money, bool takeCode, QString* error) = 0;
    // What the editor does once the document is stored and announced.
    virtual void closeAfterSave() = 0;

    ItemSelectPanel* itemSelectPanel = nullptr;

private:
    Fields f {};
    Kind k {};
    // The code proposed for a new document: kept, it is taken inside the save's transaction.
    QString proposedCode;
    // The user typed the money after the last change of the lines.
    bool moneyTyped = false;
    // Why the document shown may not be changed here; empty when it may.
    QString readOnlyReason;
    EditGuard* m_edits = nullptr;

    void setFieldsReadOnly(bool readOnly);
};

// The typed half of an editor: the document record and its lines of one kind. The editor owns them.
template <class Document, class Line> class StockDocumentEditor : public StockDocumentForm {
public:
    explicit StockDocumentEditor(QWidget* parent)
        : StockDocumentForm(parent)
        , doc(new Document(-1))
    {
    }
    ~StockDocumentEditor() override
    {
        qDeleteAll(items);
        qDeleteAll(deletedItems);
        delete doc;
    }

    const Document* document() const { return doc; }
    const QList<Line*>& lines() const { return items; }

protected:
    void startNew()
    {
        reset();
        doc->load(-1);
        proposeCode(Document::newCode(QDate::currentDate()));
    }
    // Loads a stored document and its lines; the kind shows the rest of its header, then the lines. False when
    // the document could not be read.
    bool startEdit(int id)
    {
        reset();
        if (!doc->load(id))
            return false;
        for (int line : doc->itemIds())
            items << new Line(line);
        return true;
    }
    void addLine(Line* line)
    {
        items << line;
        refreshItems();
    }

    bool isStored() const override { return doc->id >= 0; }
    QList<StockLineModel*> currentLines() const override { return { items.cbegin(), items.cend() }; }
    int lineCount() const override { return items.size(); }
    void dropLine(int row) override { deletedItems << items.takeAt(row); }
    void clearLines() override
    {
        qDeleteAll(items);
        items.clear();
        qDeleteAll(deletedItems);
        deletedItems.clear();
    }
    Document* doc;
    QList<Line*> items;
    QList<Line*> deletedItems;
};
